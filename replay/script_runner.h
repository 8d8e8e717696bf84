// The script thread's side of a replay: runs checked commands against the game through the
// hooks' shared words, one handler per command.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver_hooks.h"
#include "platform.h"
#include "replay_driver.h"
#include "script.h"

class ScriptRunner {
  public:
    ScriptRunner(const ReplayOptions& options, plat::Clock& clock,
                 std::function<std::string()> sound_log, DriverShared& shared)
        : options_(options), clock_(clock), sound_log_(std::move(sound_log)), shared_(shared) {}

    // Runs every step; false at the first that does not hold.
    bool run(const std::vector<ScriptStep>& steps);

    const std::string& failure() const { return failure_; }
    void fail_with(const std::string& message) { fail(message); }
    int line_number() const { return line_number_.load(std::memory_order_acquire); }

  private:
    bool fail(const std::string& message);
    std::string output_path(const std::string& name) const;
    uint32_t now_ms() { return clock_.ticks_ms(); }

    // Waits until `done()` holds; false when `limit_ms` of game time passed first (on a clock
    // that runs in real time, also at least a minimum of real time) or the game ended. The
    // hooks notify the driver's signal with every answer; a condition that nothing announces
    // is looked at every `poll_ms`. Once the runtime shuts down, the limit no longer counts:
    // its end is then only a matter of time.
    template <class Done>
    bool await(uint32_t limit_ms, Done done, uint32_t poll_ms = plat::kWaitForever);

    // The exchanges with the hooks.
    void press(std::vector<plat::WindowEvent> events) { shared_.typer.press(std::move(events)); }
    bool drain_presses();
    bool read_state(GameObservation& state);
    bool next_frame(int32_t kind, uint32_t limit_ms, ScreenSnapshot& out);
    bool snapshot(ScreenSnapshot& out);
    template <class Check>
    bool watch_screen(uint32_t limit_ms, Check holds, ScreenSnapshot& last);
    bool write_file(const std::string& name, const std::string& contents);
    bool wait_for_telephone(GameObservation& state);
    bool wait_for_digit(int digits);

    // One handler per command; every value in them has been checked.
    bool execute(const ScriptCommand& command);
    bool press_key(const KeyCommand& key);
    bool type_text(const TypeCommand& type);
    bool wait(const WaitCommand& wait);
    bool wait_for_idle(const IdleCommand& idle);
    bool wait_until_shown(const UntilCommand& until);
    bool expect_text(const ExpectCommand& expect);
    bool expect_colour(const ExpectColourCommand& expect);
    bool set_clock(const ClockCommand& clock);
    bool answer_box(const AnswerCommand& answer);
    bool close_window(const CloseCommand& close);
    bool expect_exit(const ExitCommand& exit);
    bool write_screen(const ScreenCommand& screen);
    bool write_shot(const ShotCommand& shot);
    bool write_state(const StateCommand& command);
    bool write_sounds(const SoundsCommand& sounds);
    bool set_seed(const SeedCommand& seed);
    bool run_note(const NoteCommand& note);
    bool dial(const DialCommand& dial);

    const ReplayOptions& options_;
    plat::Clock& clock_;
    // The sound log from the start of the run, whichever mixer played it.
    std::function<std::string()> sound_log_;
    DriverShared& shared_;
    int line_ = 0;
    std::atomic<int> line_number_{0};
    std::string failure_;
};
