// brunolt-replay [--dir DIR] [--speed max|N] [--clock HH:MM:SS] [--lang CODE] [--real-mixer]
//                [--stats] SCRIPT
// SPDX-License-Identifier: GPL-2.0-or-later
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game_state.h"
#include "replay_driver.h"
#include "texts.h"

namespace {

// Above this the game runs ahead of the script between two of its commands, and a script that
// passes slower could fail; virtual time has no such limit.
constexpr long kFastestScaledSpeed = 20;

// To standard output with exit code 0 when asked for with --help, else to standard error with 2.
int Usage(bool asked_for_help = false) {
    // %s gets the language codes Texts_Codes lists, and %ld the fastest scaled speed.
    std::fprintf(asked_for_help ? stdout : stderr,
                 "usage: brunolt-replay [--dir DIR] [--speed max|N] [--clock HH:MM:SS] [--lang %s] "
                 "[--real-mixer] [--stats] SCRIPT\n"
                 "  --speed max  virtual time (the default): the game's clock moves only while\n"
                 "               the game waits, so a run is as fast as the machine allows and\n"
                 "               the same script gives the same game every time\n"
                 "  --speed N    real time N times faster (1 to %ld), to watch a run\n"
                 "  --lang CODE  the language of the game's texts (it by default)\n"
                 "  --real-mixer SDL_mixer on the dummy audio output instead of the virtual\n"
                 "               mixer (with --speed 1), to time one against the other\n"
                 "  --stats      print what the run cost when it ends\n",
                 Texts_Codes().c_str(), kFastestScaledSpeed);
    // 0 for --help, 2 for any wrong command line.
    return asked_for_help ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    ReplayOptions options;
    // The replay drives the game's own main module.
    options.main_module = GameMain;
    bool print_stats = false;
    // --help returns at once wherever it appears. The first argument that does not start with '-'
    // becomes the script; a second one, or any unknown option, is a usage error.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") return Usage(true);
        // An option that takes a value fails when it is the last argument.
        if ((arg == "--dir" || arg == "--speed" || arg == "--clock" || arg == "--lang") &&
            i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--dir") {
            options.data_directory = argv[++i];
        } else if (arg == "--speed") {
            const std::string value = argv[++i];
            if (value == "max") {
                options.speed = kReplaySpeedMax;
                continue;
            }
            char* end = nullptr;
            // Base 10 only. Values such as "", "5x", "0" or "21" are rejected; only the word "max"
            // selects virtual time.
            const long speed = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || speed < 1 || speed > kFastestScaledSpeed) {
                return Usage();
            }
            options.speed = static_cast<uint32_t>(speed);
        } else if (arg == "--clock") {
            // A negative result from Replay_ParseClock marks a clock it could not read.
            options.clock_seconds_of_day = Replay_ParseClock(argv[++i]);
            if (options.clock_seconds_of_day < 0) return Usage();
        } else if (arg == "--lang") {
            // Texts_Choose returns false for a code it does not know.
            if (!Texts_Choose(argv[++i])) return Usage();
        } else if (arg == "--real-mixer") {
            options.real_mixer = true;
        } else if (arg == "--stats") {
            print_stats = true;
        } else if ((arg.empty() || arg[0] != '-') && options.script_path.empty()) {
            options.script_path = arg;
        } else {
            return Usage();
        }
    }
    if (options.script_path.empty()) return Usage();
    // When getcwd fails, start_directory stays empty.
    char here[PATH_MAX] = {};
    if (getcwd(here, sizeof here) != nullptr) options.start_directory = here;
    ReplayStats stats;
    // The stats are always filled in, but they are printed only with --stats.
    options.stats = &stats;
    // The wall time also covers reading the script and copying the data.
    const auto start = std::chrono::steady_clock::now();
    const int result = Replay_Run(options);
    if (print_stats) {
        const auto wall = std::chrono::steady_clock::now() - start;
        const double wall_s = std::chrono::duration<double>(wall).count();
        // For example, 60000 game ms in 3.0 s prints "game time 60.0 s in 3.00 s of wall time (20
        // x)".
        std::fprintf(stderr,
                     "game time %.1f s in %.2f s of wall time (%.0f x), %llu frames read, "
                     "%llu hand-offs\n",
                     stats.game_ms / 1000.0, wall_s, stats.game_ms / 1000.0 / wall_s,
                     static_cast<unsigned long long>(stats.frames_read),
                     static_cast<unsigned long long>(stats.hand_offs));
    }
    // Returns Replay_Run's 0 or 1, which is distinct from the 2 that Usage returns.
    return result;
}
