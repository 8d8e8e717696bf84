// A replay script played headless in a scratch folder, with what its `state` lines read and
// its files read back; for tests that link brunolt_replay.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game_observer.h"
#include "replay_driver.h"
#include "scratch_folder.h"

namespace testsupport {

class ReplayRunner {
  public:
    // Plays SCRIPT with MODULE as the program; returns brunolt-replay's exit code.
    int Run(const std::string& script, MainModule module) {
        ReplayOptions options;
        options.script_path = script;
        options.start_directory = folder_.path();
        options.main_module = module;
        options.on_state = [this](const std::string& file, const GameObservation& state) {
            states_[file] = state;
        };
        return Replay_Run(options);
    }

    // What the `state FILE` line of the script read.
    const GameObservation& State(const std::string& file) const { return states_.at(file); }
    const std::string& folder() const { return folder_.path(); }
    std::string Read(const std::string& name) const { return ReadWhole(folder_ / name); }
    std::vector<std::string> Lines(const std::string& name) const {
        return ReadLines(folder_ / name);
    }
    // A sound log without start times and silence markers: "tone 100 Hz 0.3 ticks", "tune P1" ...
    std::vector<std::string> Sounds(const std::string& name) const {
        std::vector<std::string> sounds;
        for (const std::string& line : Lines(name)) {
            const std::string what = line.substr(line.find(' ') + 1);
            if (what.rfind("silence", 0) != 0) sounds.push_back(what);
        }
        return sounds;
    }

  private:
    ScratchFolder folder_;
    std::map<std::string, GameObservation> states_;
};

}  // namespace testsupport
