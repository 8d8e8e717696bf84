// The game's command line: --help, --version, --scale, --fullscreen and --lang; other
// arguments are ignored.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "command_line.h"

#include <algorithm>
#include <string_view>

#include "texts.h"

#ifndef BRUNOLT_VERSION
#error "BRUNOLT_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

// A whole number from 1 to plat::kMaxWindowScale written in plain digits, or 0.
int ParseScale(std::string_view text) {
    if (text.empty()) return 0;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        // Capping at kMaxWindowScale + 1 keeps the value small however many digits follow, and any
        // capped value fails the range test below. With a maximum of 8, "12" gives 1, then min(12,
        // 9) = 9, so the result is 0; leading zeros pass, so "003" gives 3.
        value = std::min(value * 10 + (c - '0'), plat::kMaxWindowScale + 1);
    }
    return value >= 1 && value <= plat::kMaxWindowScale ? value : 0;
}

bool KnownLanguage(std::string_view code) {
    for (size_t i = 0; i < kCatalogueLanguageCount; ++i) {
        // The match is exact, so a code in other letter case or with extra characters is unknown.
        if (code == kCatalogueLanguages[i].code) return true;
    }
    return false;
}

// The value of `--NAME VALUE` or `--NAME=VALUE` at argv[i] (moving i past a separate value);
// false when argv[i] is not that option. A missing value is empty.
bool OptionValue(int argc, const char* const* argv, int& i, std::string_view name,
                 std::string_view& value) {
    const std::string_view arg = argv[i];
    if (arg == name) {
        // The next argument is the value, whatever it looks like.
        value = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
        return true;
    }
    // The size test keeps arg[name.size()] in range, and the '=' check stops a longer option such
    // as "--language" from matching "--lang".
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // Only the first wrong option sets the message, but parsing goes on, so a later --help or
    // --version still wins and a later valid value still counts.
    bool refused = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Returning at once leaves the rest unread and skips the Refuse step below. Any error
        // already written stays in the result with a ShowHelp or ShowVersion action.
        if (arg == "--help" || arg == "--version") {
            line.action =
                arg == "--help" ? CommandLineAction::ShowHelp : CommandLineAction::ShowVersion;
            return line;
        }
        if (arg == "--fullscreen") {
            line.display.desktop_full_screen = true;
            continue;
        }
        std::string_view value;
        if (OptionValue(argc, argv, i, "--lang", value)) {
            if (KnownLanguage(value)) {
                line.language = value;
            } else if (!refused) {
                refused = true;
                line.error = "brunolt: --lang takes one of " + Texts_Codes() + "\n";
            }
            continue;
        }
        // An argument that matches no option is skipped here without a message.
        if (!OptionValue(argc, argv, i, "--scale", value)) continue;
        const int scale = ParseScale(value);
        if (scale == 0 && !refused) {
            refused = true;
            line.error = "brunolt: --scale takes a whole number from 1 to " +
                         std::to_string(plat::kMaxWindowScale) + "\n";
        }
        // A wrong scale leaves the last valid one in place, so `--scale 2 --scale x` refuses but
        // keeps 2.
        if (scale != 0) line.display.window_scale = scale;
    }
    // Setting Refuse only after the whole loop lets a --help anywhere on the line override it.
    if (refused) line.action = CommandLineAction::Refuse;
    return line;
}

std::string CommandLineUsage() {
    return "Usage: brunolt [--scale N] [--fullscreen] [--lang " + Texts_Codes() +
           "] [--help] [--version]\n";
}

std::string CommandLineHelp() {
    return CommandLineUsage() +
           "\n"
           "A detective game in Italian, played on an on-screen telephone: find out who\n"
           "the escaped bank robber is and dial his number before the time runs out.\n"
           "\n"
           "  --scale N     show the window N times larger, each pixel as N x N (1 to 8;\n"
           "                1 by default)\n"
           "  --fullscreen  start in full screen at the desktop's own size, the picture\n"
           "                as large as it fits whole, centred; Alt+Enter toggles it with\n"
           "                the window\n"
           "  --lang CODE   the language of the game's texts: it (Italian, the default,\n"
           "                whatever the system's locale) or en (English)\n"
           "  --help        show this help and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "Without --fullscreen, Alt+Enter switches the screen to the closest listed mode.\n"
           "Any other argument is ignored; a wrong --scale or --lang ends with exit code 2.\n"
           "\n"
           "The best times are kept in tempo.max beside the game when it may be written\n"
           "there, otherwise in the player's own copy, $XDG_DATA_HOME/brunolt/tempo.max\n"
           "(~/.local/share/brunolt/tempo.max).\n";
}

std::string CommandLineVersion() {
    // BRUNOLT_VERSION must expand to a string literal, since it is joined to the text by literal
    // concatenation at compile time.
    return "Brunolt " BRUNOLT_VERSION "\n";
}
