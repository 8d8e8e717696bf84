// Parsing and checking of replay scripts.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "script.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "key_names.h"

namespace {

// Removes only spaces and tabs from both ends; a string of nothing but blanks becomes empty, so "
// ab \t" gives "ab".
std::string Trim(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// Builds the suffix that the usage messages end with; for example, Range(1, 1000) gives " (1 to
// 1000)".
std::string Range(uint64_t low, uint64_t high) {
    return " (" + std::to_string(low) + " to " + std::to_string(high) + ")";
}

// Script_Number into a narrower type; every `max` given here fits it.
template <class T>
bool NumberOf(const std::string& word, uint32_t max, T& value) {
    // The word is read into 64 bits and checked against `max` before it is narrowed; on failure
    // `value` is left untouched.
    uint64_t wide = 0;
    if (!Script_Number(word, max, wide)) return false;
    value = static_cast<T>(wide);
    return true;
}

// The count defaults to 1 from KeyCommand. An explicit 0 is refused here even though Script_Number
// accepts it, and a line with no words or more than two gets the usage text.
std::string ParseKey(const ScriptLine& line, ScriptCommand& out) {
    const auto& words = line.words;
    std::string usage = "key NAME [COUNT]" + Range(1, kMaxKeyCount);
    if (words.empty() || words.size() > 2) return usage;
    KeyCommand key;
    if (!Keys_Press(words[0], key.press)) return "unknown key " + words[0];
    if (words.size() == 2 && (!NumberOf(words[1], kMaxKeyCount, key.count) || key.count == 0)) {
        return usage;
    }
    out = std::move(key);
    return "";
}

// `rest` starts after a single blank, so any further leading blanks are typed as well; every
// character, including inner blanks, must map to some key events.
std::string ParseType(const ScriptLine& line, ScriptCommand& out) {
    if (line.rest.empty()) return "type TEXT";
    for (const char c : line.rest) {
        if (Keys_TypeChar(c).empty()) return std::string("cannot type '") + c + "'";
    }
    out = TypeCommand{line.rest};
    return "";
}

// Takes exactly one word, from 0 up to one day in milliseconds.
std::string ParseWait(const ScriptLine& line, ScriptCommand& out) {
    WaitCommand wait;
    if (line.words.size() != 1 || !NumberOf(line.words[0], kMaxScriptWaitMs, wait.wait_ms)) {
        return "wait MS" + Range(0, kMaxScriptWaitMs);
    }
    out = wait;
    return "";
}

// With no word, the default limit from IdleCommand stays in place.
std::string ParseIdle(const ScriptLine& line, ScriptCommand& out) {
    IdleCommand idle;
    if (line.words.size() > 1 ||
        (line.words.size() == 1 && !NumberOf(line.words[0], kMaxScriptWaitMs, idle.limit_ms))) {
        return "idle [MS]" + Range(0, kMaxScriptWaitMs);
    }
    out = idle;
    return "";
}

// `until TEXT [MS]`: a last word of digits only is the limit.
std::string ParseUntil(const ScriptLine& line, ScriptCommand& out) {
    // "until Press any key 500" gives the text "Press any key" with a 500 ms limit. "until 500"
    // has no blank after trimming, so "500" is the text and the default limit is used. An
    // all-digit last word above the limit is an error; it is not taken as text.
    std::string usage = "until TEXT [MS]: a text, and MS" + Range(0, kMaxScriptWaitMs);
    UntilCommand until;
    until.text = Trim(line.rest);
    const size_t blank = until.text.find_last_of(" \t");
    if (blank != std::string::npos) {
        const std::string last = until.text.substr(blank + 1);
        if (last.find_first_not_of("0123456789") == std::string::npos) {
            if (!NumberOf(last, kMaxScriptWaitMs, until.limit_ms)) return usage;
            until.text = Trim(until.text.substr(0, blank));
        }
    }
    if (until.text.empty()) return usage;
    out = std::move(until);
    return "";
}

// The row and column of `expect` and `expect-colour`, counted from 1.
bool ParseCell(const ScriptLine& line, int& row, int& column) {
    // Callers check for at least three words first, so words[0] and words[1] exist. Zero is
    // refused because cells are counted from 1.
    return NumberOf(line.words[0], kMaxScriptCell, row) && row != 0 &&
           NumberOf(line.words[1], kMaxScriptCell, column) && column != 0;
}

// The parenthesis is left open so each caller can add its own range before closing it.
std::string CellUsage(const std::string& command, const std::string& what) {
    return command + " ROW COL " + what + " (ROW and COL 1 to " + std::to_string(kMaxScriptCell);
}

// The text of `expect` is the rest of the line after its two numbers and one blank.
std::string ParseExpect(const ScriptLine& line, ScriptCommand& out) {
    ExpectCommand expect;
    if (line.words.size() < 3 || !ParseCell(line, expect.row, expect.column)) {
        return CellUsage(line.command, "TEXT") + ")";
    }
    const std::string& rest = line.rest;
    // Finds each number's end by searching `rest`. The column search starts after the row, so "3 3
    // x" finds the second 3. For "3 12 Hello  world", after_col is 4 and the text is "Hello
    // world", with inner blanks kept. std::min keeps substr from getting a start past the end,
    // where it would throw.
    const size_t after_row = rest.find(line.words[0]) + line.words[0].size();
    const size_t after_col = rest.find(line.words[1], after_row) + line.words[1].size();
    expect.text = rest.substr(std::min(rest.size(), after_col + 1));
    out = std::move(expect);
    return "";
}

// Takes exactly three words; the colour is a byte, 0 to 255.
std::string ParseExpectColour(const ScriptLine& line, ScriptCommand& out) {
    ExpectColourCommand expect;
    if (line.words.size() != 3 || !ParseCell(line, expect.row, expect.column) ||
        !NumberOf(line.words[2], kMaxScriptByte, expect.colour)) {
        return CellUsage(line.command, "N") + ", N 0 to " + std::to_string(kMaxScriptByte) + ")";
    }
    out = expect;
    return "";
}

std::string ParseClock(const ScriptLine& line, ScriptCommand& out) {
    // Any word count other than one takes the -1 path and gives the same message.
    const int seconds = line.words.size() == 1 ? Replay_ParseClock(line.words[0]) : -1;
    if (seconds < 0) return "clock HH:MM:SS";
    out = ClockCommand{seconds};
    return "";
}

std::string ParseAnswer(const ScriptLine& line, ScriptCommand& out) {
    // Only "yes" and "no", lower case, are accepted.
    if (line.words.size() != 1 || (line.words[0] != "yes" && line.words[0] != "no")) {
        return "answer yes|no";
    }
    out = AnswerCommand{line.words[0] == "yes"};
    return "";
}

std::string ParseClose(const ScriptLine& line, ScriptCommand& out) {
    if (!line.words.empty()) return "close takes no words";
    out = CloseCommand{};
    return "";
}

std::string ParseExit(const ScriptLine& line, ScriptCommand& out) {
    ExitCommand exit;
    if (line.words.size() != 1 || !NumberOf(line.words[0], kMaxScriptByte, exit.code)) {
        return "exit CODE" + Range(0, kMaxScriptByte);
    }
    out = exit;
    return "";
}

// The one word of a line that names a file (`screen`, `shot`, `state`, `sounds`).
template <class Command>
std::string ParseFile(const ScriptLine& line, ScriptCommand& out) {
    if (line.words.size() != 1) return line.command + " FILE";
    out = Command{line.words[0]};
    return "";
}

std::string ParseSeed(const ScriptLine& line, ScriptCommand& out) {
    SeedCommand seed;
    if (line.words.size() != 1 || !NumberOf(line.words[0], kMaxScriptSeed, seed.seed)) {
        return "seed N" + Range(0, kMaxScriptSeed);
    }
    out = seed;
    return "";
}

// Never fails: an empty note is accepted.
std::string ParseNote(const ScriptLine& line, ScriptCommand& out) {
    out = NoteCommand{Trim(line.rest)};
    return "";
}

// The word itself is only checked when the step runs, against the game's state.
std::string ParseDial(const ScriptLine& line, ScriptCommand& out) {
    if (line.words.size() != 1) return "dial NUMBER|culprit|existing|nonexistent";
    out = DialCommand{line.words[0]};
    return "";
}

// Lookup through this table is linear and needs an exact, case-sensitive match on the command
// word.
struct CommandParser {
    std::string_view name;
    std::string (*parse)(const ScriptLine& line, ScriptCommand& out);
};

// A new command needs an entry here, an alternative in ScriptCommand and a handler in the runner's
// visitor.
constexpr std::array kParsers{
    CommandParser{"key", ParseKey},
    CommandParser{"type", ParseType},
    CommandParser{"wait", ParseWait},
    CommandParser{"idle", ParseIdle},
    CommandParser{"until", ParseUntil},
    CommandParser{"expect", ParseExpect},
    CommandParser{"expect-colour", ParseExpectColour},
    CommandParser{"clock", ParseClock},
    CommandParser{"answer", ParseAnswer},
    CommandParser{"close", ParseClose},
    CommandParser{"exit", ParseExit},
    CommandParser{"screen", ParseFile<ScreenCommand>},
    CommandParser{"shot", ParseFile<ShotCommand>},
    CommandParser{"state", ParseFile<StateCommand>},
    CommandParser{"sounds", ParseFile<SoundsCommand>},
    CommandParser{"seed", ParseSeed},
    CommandParser{"note", ParseNote},
    CommandParser{"dial", ParseDial},
};

}  // namespace

// Compares only the kind, sym, mod, unicode and scancode of each event; std::equal with both ends
// also requires the two lists to have the same length.
bool KeyCommand::operator==(const KeyCommand& other) const {
    const auto same = [](const plat::WindowEvent& a, const plat::WindowEvent& b) {
        return a.kind == b.kind && a.sym == b.sym && a.mod == b.mod && a.unicode == b.unicode &&
               a.scancode == b.scancode;
    };
    return count == other.count &&
           std::equal(press.begin(), press.end(), other.press.begin(), other.press.end(), same);
}

// Every physical line is counted, including skipped blank and comment lines, so the numbers match
// the file. The trailing '\r' of CRLF files is dropped. '#' starts a comment only as the first
// non-blank character; later it stays in the words.
std::vector<ScriptLine> Script_Lines(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos || raw[start] == '#') continue;
        ScriptLine line;
        line.number = number;
        // The command ends at the first blank. `rest` begins after exactly that one blank, while
        // the words are split on any whitespace.
        const size_t end = raw.find_first_of(" \t", start);
        line.command =
            raw.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos) line.rest = raw.substr(end + 1);
        std::istringstream words(line.rest);
        std::string word;
        while (words >> word) line.words.push_back(word);
        lines.push_back(line);
    }
    return lines;
}

std::string Script_ParseLine(const ScriptLine& line, ScriptCommand& out) {
    for (const CommandParser& parser : kParsers) {
        // The first entry whose name matches wins.
        if (parser.name == line.command) return parser.parse(line, out);
    }
    return "unknown command " + line.command;
}

ParsedScript Script_Parse(const std::string& text) {
    ParsedScript script;
    for (const ScriptLine& line : Script_Lines(text)) {
        ScriptStep step;
        step.line = line.number;
        // At the first failing line the steps are cleared, so a caller never gets part of a
        // script. Empty text yields no steps and no problem.
        script.problem = Script_ParseLine(line, step.command);
        if (!script.problem.empty()) {
            script.problem_line = line.number;
            script.steps.clear();
            return script;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

bool Script_Number(const std::string& word, uint64_t max, uint64_t& value) {
    if (word.empty()) return false;
    uint64_t result = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<uint64_t>(c - '0');
        // The digit > max test keeps max - digit from wrapping. With max 255 and the word "256":
        // after "25" the result is 25, and (255 - 6) / 10 = 24 < 25, so it fails. With "255": (255
        // - 5) / 10 = 25, which is not exceeded, so the value is 255.
        if (digit > max || result > (max - digit) / 10)
            return false;  // past max, and never past the type
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

int Replay_ParseClock(const std::string& text) {
    int h = 0, m = 0, s = 0;
    char extra = 0;
    // The trailing %c makes "12:00:00x" match four items, so it is rejected. "07:30:00" gives
    // 7*3600 + 30*60 = 27000.
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra) != 3) return -1;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}
