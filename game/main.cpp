// The Brunolt executable: the game's main module on the runtime with the real seams.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>

#include "command_line.h"
#include "game_state.h"
#include "runtime_main.h"
#include "texts.h"

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    // Help, version and refusal all return before any window or mixer is made; a refusal writes
    // its error followed by the usage to stderr and exits with 2.
    switch (line.action) {
        case CommandLineAction::ShowHelp:
            std::fputs(CommandLineHelp().c_str(), stdout);
            return 0;
        case CommandLineAction::ShowVersion:
            std::fputs(CommandLineVersion().c_str(), stdout);
            return 0;
        case CommandLineAction::Refuse:
            std::fputs((line.error + CommandLineUsage()).c_str(), stderr);
            return 2;
        case CommandLineAction::Play:
            break;
    }
    // The language is chosen before the runtime starts, so every text the game draws comes out in
    // it.
    Texts_Choose(line.language);
    plat::SdlClock clock;
    const std::unique_ptr<plat::Window> window = plat::MakeSdlWindow();
    const std::unique_ptr<plat::Mixer> mixer = plat::MakeSdlMixer();
    // The platform holds only raw pointers to the clock, window and mixer owned here; they stay
    // valid because RuntimeMain returns before main's locals are destroyed.
    plat::Platform platform;
    platform.clock = &clock;
    platform.window = window.get();
    platform.mixer = mixer.get();
    platform.display = line.display;
    // GameMain is passed as the game's body, which RuntimeMain runs on this platform.
    return RuntimeMain(argc, argv, platform, GameMain);
}
