// Replay scripts: one command a line, '#' starts a comment; every line is checked before a run.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "window.h"

struct ScriptLine {
    int number = 0;                  // 1-based line in the file
    std::string command;             // "key", "type", "wait", ...
    std::vector<std::string> words;  // the words after the command
    std::string rest;                // the rest of the line after the command and one blank
};

// The most presses one `key` line may queue: far more than any screen of the game reads at a
// time, and few enough that a mistyped count cannot fill the memory.
constexpr uint32_t kMaxKeyCount = 1000;
// The longest game time a line may wait for (`wait`, `idle`, `until`): one day.
constexpr uint32_t kMaxScriptWaitMs = 86'400'000;
// Rows and columns of `expect`: as many as any screen mode has, with room to spare.
constexpr uint32_t kMaxScriptCell = 255;
// Colours of `expect-colour` and codes of `exit` are bytes.
constexpr uint32_t kMaxScriptByte = 255;
// The random generator keeps 24 bits of its seed.
constexpr uint32_t kMaxScriptSeed = 0xFFFFFF;
// How long `idle` and `until` wait when the line names no limit.
constexpr uint32_t kDefaultIdleMs = 60000;
constexpr uint32_t kDefaultUntilMs = 120000;

// One struct per command, holding what the line says, checked and in the units the driver uses.

// key NAME [COUNT]
struct KeyCommand {
    std::vector<plat::WindowEvent> press;  // the events of one press and release
    uint32_t count = 1;
    bool operator==(const KeyCommand& other) const;
};
// type TEXT: every character can be typed
struct TypeCommand {
    std::string text;
    bool operator==(const TypeCommand&) const = default;
};
// wait MS
struct WaitCommand {
    uint32_t wait_ms = 0;
    bool operator==(const WaitCommand&) const = default;
};
// idle [MS]: until the game waits for a key
struct IdleCommand {
    uint32_t limit_ms = kDefaultIdleMs;
    bool operator==(const IdleCommand&) const = default;
};
// until TEXT [MS]: until the screen shows the text
struct UntilCommand {
    std::string text;
    uint32_t limit_ms = kDefaultUntilMs;
    bool operator==(const UntilCommand&) const = default;
};
// expect ROW COL TEXT
struct ExpectCommand {
    int row = 1;
    int column = 1;
    std::string text;
    bool operator==(const ExpectCommand&) const = default;
};
// expect-colour ROW COL N
struct ExpectColourCommand {
    int row = 1;
    int column = 1;
    int colour = 0;
    bool operator==(const ExpectColourCommand&) const = default;
};
// clock HH:MM:SS
struct ClockCommand {
    int seconds_of_day = 0;
    bool operator==(const ClockCommand&) const = default;
};
// answer yes|no
struct AnswerCommand {
    bool yes = false;
    bool operator==(const AnswerCommand&) const = default;
};
// close: the window is closed
struct CloseCommand {
    bool operator==(const CloseCommand&) const = default;
};
// exit CODE: the game ends with that code
struct ExitCommand {
    int code = 0;
    bool operator==(const ExitCommand&) const = default;
};
// screen FILE: the screen's text
struct ScreenCommand {
    std::string file;
    bool operator==(const ScreenCommand&) const = default;
};
// shot FILE: the window's picture
struct ShotCommand {
    std::string file;
    bool operator==(const ShotCommand&) const = default;
};
// state FILE: the game's state
struct StateCommand {
    std::string file;
    bool operator==(const StateCommand&) const = default;
};
// sounds FILE: the sound log so far
struct SoundsCommand {
    std::string file;
    bool operator==(const SoundsCommand&) const = default;
};
// seed N
struct SeedCommand {
    uint32_t seed = 0;
    bool operator==(const SeedCommand&) const = default;
};
// note TEXT
struct NoteCommand {
    std::string text;
    bool operator==(const NoteCommand&) const = default;
};
// dial NUMBER|culprit|existing|nonexistent
struct DialCommand {
    std::string number;
    bool operator==(const DialCommand&) const = default;
};

using ScriptCommand =
    std::variant<KeyCommand, TypeCommand, WaitCommand, IdleCommand, UntilCommand, ExpectCommand,
                 ExpectColourCommand, ClockCommand, AnswerCommand, CloseCommand, ExitCommand,
                 ScreenCommand, ShotCommand, StateCommand, SoundsCommand, SeedCommand, NoteCommand,
                 DialCommand>;

struct ScriptStep {
    int line = 0;  // 1-based line in the file
    ScriptCommand command;
};

// A whole script, or the first line that cannot be run and what is wrong with it.
struct ParsedScript {
    std::vector<ScriptStep> steps;
    int problem_line = 0;
    std::string problem;  // empty when every line can be run
};

// Splits a script's text into lines of words, leaving out blank lines and comments.
std::vector<ScriptLine> Script_Lines(const std::string& text);

// What a line commands; on a fault (its command, the number of its words, a number out of its
// range, an unknown key, a character that cannot be typed) what is wrong, and `out` untouched.
std::string Script_ParseLine(const ScriptLine& line, ScriptCommand& out);

// Every line of a script's text, checked; stops at the first that cannot be run.
ParsedScript Script_Parse(const std::string& text);

// A word of decimal digits only, at most `max`; false (and `value` untouched) otherwise.
bool Script_Number(const std::string& word, uint64_t max, uint64_t& value);

// "HH:MM:SS" as seconds since midnight; -1 when malformed.
int Replay_ParseClock(const std::string& text);
