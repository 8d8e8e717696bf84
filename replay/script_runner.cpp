// The replay script thread: each command typed into the game or judged against its screen.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "script_runner.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "cp437.h"
#include "key_names.h"
#include "png_writer.h"
#include "shared_words.h"
#include "state_json.h"
#include "telephone_dial.h"
#include "window_box.h"

namespace fs = std::filesystem;

namespace {

// On a clock that runs in real time a busy machine can starve the game while its clock runs
// on, so there a limit never ends before this much real time has passed as well. In virtual
// time the game's clock stands still while anything computes, and its limits are exact.
constexpr std::chrono::seconds kMinimumRealWait{20};
// Game time the program may take to reach its next statement check (state and seed).
constexpr uint32_t kRequestLimitMs = 10000;
// Game time a frame may take to be presented (screen, shot).
constexpr uint32_t kFrameLimitMs = 10000;
// Game time the game may take to read the keys typed before the next line.
constexpr uint32_t kDrainLimitMs = 60000;
// Game time the screen has to show what an `expect` line wants.
constexpr uint32_t kExpectLimitMs = 2000;
// Game time a message box has to open for `answer`.
constexpr uint32_t kAnswerLimitMs = 2000;
// Game time the game has to end for `exit`.
constexpr uint32_t kExitLimitMs = 120000;
// Game time the telephone has to become ready for `dial`, and each digit to be dialled.
constexpr uint32_t kDialReadyLimitMs = 120000;
constexpr uint32_t kDigitLimitMs = 60000;
// How often `dial` looks at the telephone's state, in game time.
constexpr uint32_t kDialPollMs = 20;
// A number on the telephone has this many digits.
constexpr int kDialDigits = 6;

// A file written whole: what is still buffered reaches the disk, or the failure shows.
bool Written(std::ofstream& out) {
    out.close();
    return !out.fail();
}

// A recognised cell matches an expected byte; a cell of one colour is a blank or a full block.
bool CellMatches(const RecognisedCell& cell, uint8_t expected) {
    if (cell.glyph && cell.foreground == cell.background && cell.foreground >= 0) {
        return expected == ' ' || expected == 0xDB || expected == cell.code;
    }
    return cell.code == expected || (expected == ' ' && cell.code == 0xFF);
}

bool RowHasAt(const std::vector<RecognisedCell>& row, size_t column, const std::string& cp437) {
    if (column + cp437.size() > row.size()) return false;
    for (size_t i = 0; i < cp437.size(); ++i) {
        if (!CellMatches(row[column + i], static_cast<uint8_t>(cp437[i]))) return false;
    }
    return true;
}

// Whether the frame shows a text anywhere, in its cells or in its message box.
bool ShowsText(const ScreenSnapshot& shot, const std::string& cp437) {
    for (const auto& row : Snapshot_Recognise(shot)) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (RowHasAt(row, c, cp437)) return true;
        }
    }
    return shot.box_open &&
           (shot.box_caption + "\n" + shot.box_text).find(cp437) != std::string::npos;
}

// The recognised cell at a row and column counted from 1; nullptr when the screen has none.
const RecognisedCell* CellAt(const std::vector<std::vector<RecognisedCell>>& rows, int row,
                             int column) {
    if (row < 1 || row > static_cast<int>(rows.size())) return nullptr;
    const auto& cells = rows[static_cast<size_t>(row - 1)];
    if (column < 1 || column > static_cast<int>(cells.size())) return nullptr;
    return &cells[static_cast<size_t>(column - 1)];
}

std::string ScreenDump(const ScreenSnapshot& shot) {
    std::string dump;
    for (const auto& row : Snapshot_TextRows(shot)) dump += "\n  |" + row + "|";
    return dump;
}

// The text of a row counted from 1, for a failure's message.
std::string RowText(const ScreenSnapshot& shot, int row) {
    const auto rows = Snapshot_TextRows(shot);
    return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row - 1)]
                                                            : "(no such row)";
}

std::string CellName(int row, int column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;  // clang 14 deduces no aggregate's arguments

}  // namespace

bool ScriptRunner::run(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& step : steps) {
        line_number_.store(step.line, std::memory_order_release);
        line_ = step.line;
        if (!execute(step.command)) return false;
    }
    return true;
}

bool ScriptRunner::execute(const ScriptCommand& command) {
    const Overloaded handlers{
        [this](const KeyCommand& c) { return press_key(c); },
        [this](const TypeCommand& c) { return type_text(c); },
        [this](const WaitCommand& c) { return wait(c); },
        [this](const IdleCommand& c) { return wait_for_idle(c); },
        [this](const UntilCommand& c) { return wait_until_shown(c); },
        [this](const ExpectCommand& c) { return expect_text(c); },
        [this](const ExpectColourCommand& c) { return expect_colour(c); },
        [this](const ClockCommand& c) { return set_clock(c); },
        [this](const AnswerCommand& c) { return answer_box(c); },
        [this](const CloseCommand& c) { return close_window(c); },
        [this](const ExitCommand& c) { return expect_exit(c); },
        [this](const ScreenCommand& c) { return write_screen(c); },
        [this](const ShotCommand& c) { return write_shot(c); },
        [this](const StateCommand& c) { return write_state(c); },
        [this](const SoundsCommand& c) { return write_sounds(c); },
        [this](const SeedCommand& c) { return set_seed(c); },
        [this](const NoteCommand& c) { return run_note(c); },
        [this](const DialCommand& c) { return dial(c); },
    };
    return std::visit(handlers, command);
}

bool ScriptRunner::fail(const std::string& message) {
    failure_ = options_.script_path + ":" + std::to_string(line_) + ": " + message;
    return false;
}

std::string ScriptRunner::output_path(const std::string& name) const {
    const fs::path path(name);
    return path.is_absolute() ? name : (fs::path(options_.start_directory) / path).string();
}

template <class Done>
bool ScriptRunner::await(uint32_t limit_ms, Done done, uint32_t poll_ms) {
    const uint32_t start = now_ms();
    const auto real_start = std::chrono::steady_clock::now();
    for (;;) {
        const uint32_t seen = shared_.signal.generation();
        if (done()) return true;
        if (shared_.ended.load(std::memory_order_acquire)) return done();
        const bool stopping = Rt_Words().stop.load(std::memory_order_acquire) != 0;
        const uint32_t waited = now_ms() - start;
        uint32_t timeout = poll_ms;
        if (!stopping) {
            if (waited >= limit_ms) {
                if (clock_.is_virtual() ||
                    std::chrono::steady_clock::now() - real_start > kMinimumRealWait) {
                    return false;
                }
                timeout = std::min<uint32_t>(timeout, 100);
            } else {
                timeout = std::min(timeout, limit_ms - waited);
            }
        }
        clock_.wait(shared_.signal, seen, timeout);
    }
}

// Waits until every queued press has reached the window's event queue and been read.
bool ScriptRunner::drain_presses() {
    const bool drained = await(kDrainLimitMs, [&] { return shared_.typer.drained(); });
    if (drained) return true;
    if (shared_.ended.load()) return fail("the game ended while keys were still to be typed");
    return fail("the game read no keys for a minute");
}

// The game's snapshot, taken on the program thread at its next statement check.
bool ScriptRunner::read_state(GameObservation& state) {
    shared_.state_request.store(1, std::memory_order_release);
    Rt_RequestCheck();
    const bool served = await(kRequestLimitMs, [&] {
        return shared_.state_request.load(std::memory_order_acquire) == 2;
    });
    if (served) {
        std::lock_guard<std::mutex> lock(shared_.mutex);
        state = shared_.state;
    }
    shared_.state_request.store(0, std::memory_order_release);
    return served;
}

// The next presented frame (kAnyFrame), or the next one that changed the window.
bool ScriptRunner::next_frame(int32_t kind, uint32_t limit_ms, ScreenSnapshot& out) {
    shared_.frame_ready.store(false, std::memory_order_release);
    shared_.frame_request.store(kind, std::memory_order_release);
    shared_.notify();  // a loop waiting for the judgement of the frame before goes on
    const bool served =
        await(limit_ms, [&] { return shared_.frame_ready.load(std::memory_order_acquire); });
    shared_.frame_request.store(kNoFrame, std::memory_order_release);
    if (!served) return false;
    std::lock_guard<std::mutex> lock(shared_.mutex);
    out = shared_.frame;
    return true;
}

bool ScriptRunner::snapshot(ScreenSnapshot& out) {
    return next_frame(kAnyFrame, kFrameLimitMs, out);
}

// Judges the frame presented now and then every presented frame that changes the window,
// until `holds` is true or `limit_ms` of game time have passed.
template <class Check>
bool ScriptRunner::watch_screen(uint32_t limit_ms, Check holds, ScreenSnapshot& last) {
    const uint32_t start = now_ms();
    shared_.watching.store(true, std::memory_order_release);
    bool seen = false;
    int32_t kind = kAnyFrame;
    if (shared_.served_is_current.load(std::memory_order_acquire)) {
        // The frame the last command saw is still what the window shows: judged first.
        {
            std::lock_guard<std::mutex> lock(shared_.mutex);
            last = shared_.frame;
        }
        seen = holds(last);
        kind = kChangedFrame;
    }
    while (!seen) {
        const uint32_t waited = now_ms() - start;
        if (waited > limit_ms) break;
        ScreenSnapshot shot;
        if (!next_frame(kind, limit_ms - waited, shot)) break;
        last = std::move(shot);
        seen = holds(last);
        kind = kChangedFrame;
    }
    shared_.watching.store(false, std::memory_order_release);
    shared_.notify();
    return seen;
}

bool ScriptRunner::write_file(const std::string& name, const std::string& contents) {
    std::ofstream out(output_path(name), std::ios::binary);
    out << contents;
    return Written(out) ? true : fail("cannot write " + name);
}

bool ScriptRunner::press_key(const KeyCommand& key) {
    for (uint32_t i = 0; i < key.count; ++i) press(key.press);
    return drain_presses();
}

bool ScriptRunner::type_text(const TypeCommand& type) {
    for (const char c : type.text) press(Keys_TypeChar(c));
    return drain_presses();
}

bool ScriptRunner::wait(const WaitCommand& wait) {
    clock_.delay_ms(wait.wait_ms);
    return true;
}

bool ScriptRunner::wait_for_idle(const IdleCommand& idle) {
    // Nothing announces it: looked at every few milliseconds of game time.
    const bool idled = await(
        idle.limit_ms, [] { return Rt_Words().keyWait.load(std::memory_order_acquire) != 0; }, 5);
    return idled ? true : fail("the game did not wait for a key");
}

bool ScriptRunner::wait_until_shown(const UntilCommand& until) {
    const std::string wanted = Cp437_FromUtf8(until.text);
    ScreenSnapshot last;
    const auto shows = [&](const ScreenSnapshot& shot) { return ShowsText(shot, wanted); };
    if (watch_screen(until.limit_ms, shows, last)) return true;
    return fail("expected \"" + until.text + "\" on the screen, which showed:" + ScreenDump(last));
}

bool ScriptRunner::expect_text(const ExpectCommand& expect) {
    const std::string wanted = Cp437_FromUtf8(expect.text);
    ScreenSnapshot last;
    const auto holds = [&](const ScreenSnapshot& shot) {
        const auto rows = Snapshot_Recognise(shot);
        if (CellAt(rows, expect.row, expect.column) == nullptr) return false;
        return RowHasAt(rows[static_cast<size_t>(expect.row - 1)],
                        static_cast<size_t>(expect.column - 1), wanted);
    };
    if (watch_screen(kExpectLimitMs, holds, last)) return true;
    return fail("expected \"" + expect.text + "\" at " + CellName(expect.row, expect.column) +
                "; the row shows |" + RowText(last, expect.row) + "|");
}

bool ScriptRunner::expect_colour(const ExpectColourCommand& expect) {
    ScreenSnapshot last;
    const auto holds = [&](const ScreenSnapshot& shot) {
        // The rows outlive the look-up: CellAt points into them.
        const auto rows = Snapshot_Recognise(shot);
        const RecognisedCell* cell = CellAt(rows, expect.row, expect.column);
        return cell != nullptr && cell->foreground == expect.colour;
    };
    if (watch_screen(kExpectLimitMs, holds, last)) return true;
    std::string what = "colour " + std::to_string(expect.colour);
    const auto rows = Snapshot_Recognise(last);
    if (const RecognisedCell* cell = CellAt(rows, expect.row, expect.column)) {
        what += " (the cell is drawn in colour " + std::to_string(cell->foreground) + ")";
    }
    return fail("expected " + what + " at " + CellName(expect.row, expect.column) +
                "; the row shows |" + RowText(last, expect.row) + "|");
}

bool ScriptRunner::set_clock(const ClockCommand& clock) {
    clock_.set_time_of_day(clock.seconds_of_day);
    return true;
}

bool ScriptRunner::answer_box(const AnswerCommand& answer) {
    if (!await(
            kAnswerLimitMs, [] { return WindowBox_IsOpen(); }, 10)) {
        return fail("no message box is open");
    }
    std::vector<plat::WindowEvent> events;
    Keys_Press(answer.yes ? "y" : "n", events);
    press(events);
    return drain_presses();
}

bool ScriptRunner::close_window(const CloseCommand& /*close*/) {
    plat::WindowEvent quit;
    quit.kind = plat::WindowEvent::Kind::Quit;
    press({quit});
    return true;
}

bool ScriptRunner::expect_exit(const ExitCommand& exit) {
    if (!await(kExitLimitMs, [&] { return shared_.ended.load(std::memory_order_acquire); })) {
        ScreenSnapshot last;
        snapshot(last);
        return fail("the game did not end; the screen showed:" + ScreenDump(last));
    }
    const int code = shared_.exit_code.load();
    if (code == exit.code) return true;
    return fail("expected exit code " + std::to_string(exit.code) + ", the game ended with " +
                std::to_string(code));
}

bool ScriptRunner::write_screen(const ScreenCommand& screen) {
    ScreenSnapshot shot;
    if (!snapshot(shot)) return fail("no frame was presented");
    std::string text;
    for (const auto& row : Snapshot_TextRows(shot)) text += row + '\n';
    if (!write_file(screen.file, text)) return false;
    if (options_.on_screen) options_.on_screen(screen.file, shot);
    return true;
}

bool ScriptRunner::write_shot(const ShotCommand& shot) {
    ScreenSnapshot frame;
    if (!snapshot(frame)) return fail("no frame was presented");
    if (plat::Png_WriteRgb(output_path(shot.file), frame.window_width, frame.window_height,
                           frame.window_pixels.data())) {
        return true;
    }
    return fail("cannot write " + shot.file);
}

bool ScriptRunner::write_state(const StateCommand& command) {
    GameObservation state;
    if (!read_state(state)) return fail("the game's state could not be read");
    if (!write_file(command.file, State_Json(state) + '\n')) return false;
    if (options_.on_state) options_.on_state(command.file, state);
    return true;
}

bool ScriptRunner::write_sounds(const SoundsCommand& sounds) {
    // The log from the start of the run, kept in a file as it grew.
    return write_file(sounds.file, sound_log_());
}

bool ScriptRunner::set_seed(const SeedCommand& seed) {
    // The random generator's seed, set on the program thread at its next statement check: what
    // the game draws after it no longer depends on the timer.
    shared_.seed_request.store(seed.seed, std::memory_order_release);
    Rt_RequestCheck();
    if (await(kRequestLimitMs,
              [&] { return shared_.seed_request.load(std::memory_order_acquire) < 0; })) {
        return true;
    }
    return fail("the seed could not be set");
}

bool ScriptRunner::run_note(const NoteCommand& note) {
    {
        std::lock_guard<std::mutex> lock(shared_.mutex);
        shared_.note_text = note.text;
    }
    shared_.note_request.store(1, std::memory_order_release);
    Rt_RequestCheck();
    const bool done = await(
        kRequestLimitMs, [&] { return shared_.note_request.load(std::memory_order_acquire) == 2; });
    shared_.note_request.store(0, std::memory_order_release);
    return done ? true : fail("the program did not reach a statement check");
}

// The telephone must be ready: its first pass drawn (the culprit's number drawn), and the
// attempt before ended, so that a new one starts with no digit dialled.
bool ScriptRunner::wait_for_telephone(GameObservation& state) {
    const uint32_t asked = now_ms();
    for (;;) {
        if (!read_state(state)) return fail("the game's state could not be read");
        if (state.telephone && Dial_Ready(*state.telephone)) return true;
        if (now_ms() - asked > kDialReadyLimitMs) {
            return state.telephone ? fail("a number is still being dialled")
                                   : fail("dial works only on the telephone screen");
        }
        clock_.delay_ms(kDialPollMs);
    }
}

bool ScriptRunner::wait_for_digit(int digits) {
    const uint32_t start = now_ms();
    for (;;) {
        GameObservation state;
        if (!read_state(state)) return fail("the game's state could not be read");
        if (state.telephone && state.telephone->digitCount >= digits) return true;
        if (now_ms() - start > kDigitLimitMs) return fail("the digit was not dialled");
        clock_.delay_ms(kDialPollMs);
    }
}

bool ScriptRunner::dial(const DialCommand& dial) {
    GameObservation state;
    if (!wait_for_telephone(state)) return false;
    std::vector<std::string> keys;
    std::string number;
    const std::string error = Dial_KeysFromState(state, dial.number, keys, number);
    if (!error.empty()) return fail(error);
    // Digit by digit, each once the one before has been dialled, so that the key ring never
    // has to hold more than one digit's keys while the pulses sound.
    int digits = 0;
    for (const std::string& key : keys) {
        std::vector<plat::WindowEvent> events;
        if (!Keys_Press(key, events)) return fail("unknown key " + key);
        press(events);
        if (key != "enter") continue;
        if (!drain_presses()) return false;
        if (++digits == kDialDigits) break;
        if (!wait_for_digit(digits)) return false;
    }
    return true;
}
