// One game played by the clock alone in Italian and in English: the case, the calls, the clues
// and the scores it leaves in its states are the same, byte for byte, in both editions.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game_state.h"
#include "replay_driver.h"
#include "scratch_folder.h"
#include "texts.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Plays the script in a process of its own (the runtime is one per process); its exit code.
int PlayIn(const char* language, const fs::path& folder) {
    const pid_t child = fork();
    if (child == 0) {
        if (!Texts_Choose(language)) _exit(3);
        ReplayOptions options;
        options.script_path = std::string(BRUNOLT_TEXTS_SCRIPTS) + "/same_game.replay";
        options.start_directory = folder.string();
        options.main_module = GameMain;
        _exit(Replay_Run(options));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Editions, PlayTheSameGameWithTheSameDraws) {
    const testsupport::ScratchFolder scratch;
    const fs::path out = scratch.path();
    fs::create_directory(out / "it");
    fs::create_directory(out / "en");
    EXPECT_EQ(PlayIn("it", out / "it"), 0);
    EXPECT_EQ(PlayIn("en", out / "en"), 0);
    for (const char* state : {"start.json", "call.json", "won.json", "name.json"}) {
        const std::string italian = Bytes(out / "it" / state);
        EXPECT_FALSE(italian.empty()) << state;
        EXPECT_EQ(italian, Bytes(out / "en" / state)) << state;
    }
    // The game got as far as a witness's clue and the culprit's confession.
    EXPECT_NE(Bytes(out / "it" / "call.json").find("\"clueKind\": [0, 5,"), std::string::npos);
    EXPECT_NE(Bytes(out / "it" / "won.json").find("\"commsCount\": 1"), std::string::npos);
}

}  // namespace
