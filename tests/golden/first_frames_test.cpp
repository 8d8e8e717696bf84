// The first frame of each screen, every cell's character and colours, against a stored dump.
// SPDX-License-Identifier: GPL-2.0-or-later
//
// first_frames.replay plays one game headless in virtual time and names a golden file at each
// screen's first frame: disclaimer, instructions and menu (one screen), telephone, suspect list,
// high scores. A golden file has a line a text row: the row's characters (as UTF-8, '?' where a
// cell shows no glyph), then " | " and the cells' foreground colours, then " | " and their
// background colours, one hex digit a cell ('.' for a one-colour cell's foreground).
//
// After a change that is meant to alter a screen, write the goldens anew and read the diff:
//   BRUNOLT_GOLDEN_WRITE=1 build/bin/first_frames_test
// To look at the frames themselves, add `shot NAME.png` lines to the script and run it with
// build/bin/brunolt-replay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "cp437.h"
#include "game_observer.h"
#include "replay_driver.h"
#include "scratch_folder.h"
#include "screen_snapshot.h"

namespace {

char Colour(int index) {
    if (index < 0) return '.';
    return index < 16 ? "0123456789ABCDEF"[index] : '*';
}

std::string Dump(const ScreenSnapshot& frame) {
    std::string dump;
    for (const auto& row : Snapshot_Recognise(frame)) {
        std::string text, foreground, background;
        for (const RecognisedCell& cell : row) {
            text += static_cast<char>(cell.code);
            foreground += Colour(cell.foreground);
            background += Colour(cell.background);
        }
        dump += Cp437_ToUtf8(text) + " | " + foreground + " | " + background + "\n";
    }
    return dump;
}

TEST(FirstFrames, EveryScreenShowsItsGoldenCellsAndColours) {
    const testsupport::ScratchFolder scratch;
    std::map<std::string, std::string> dumps;
    ReplayOptions options;
    options.script_path = BRUNOLT_GOLDEN_DIR "/first_frames.replay";
    options.start_directory = scratch.path();
    options.main_module = GameMain;
    options.on_screen = [&dumps](const std::string& file, const ScreenSnapshot& frame) {
        dumps[file] = Dump(frame);
    };
    ASSERT_EQ(Replay_Run(options), 0);
    ASSERT_EQ(dumps.size(), 5u);
    const bool write = std::getenv("BRUNOLT_GOLDEN_WRITE") != nullptr;
    for (const auto& [file, dump] : dumps) {
        const std::string golden = std::string(BRUNOLT_GOLDEN_DIR) + "/" + file;
        if (write) testsupport::WriteWhole(golden, dump);
        EXPECT_EQ(dump, testsupport::ReadWhole(golden)) << file << " differs from its golden";
    }
}

}  // namespace
