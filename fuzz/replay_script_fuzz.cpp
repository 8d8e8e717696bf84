// Fuzz target: an arbitrary replay script read and checked as brunolt-replay does before a run.
// Every command the parse gives must hold what the driver takes from it: numbers within the
// ranges the check names, a text for `until` and `expect`, and keys it can press.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "key_names.h"
#include "script.h"

namespace {

[[noreturn]] void Fail(const ScriptLine& line, const char* what) {
    std::fprintf(stderr, "fuzz: line %d \"%s %s\" passed the check, but %s\n", line.number,
                 line.command.c_str(), line.rest.c_str(), what);
    std::abort();
}

bool InCell(int row, int column) {
    const auto max = static_cast<int>(kMaxScriptCell);
    return row >= 1 && row <= max && column >= 1 && column <= max;
}

// What the driver takes from a command, within the limits it relies on.
void CheckAsTheDriver(const ScriptLine& line, const ScriptCommand& command) {
    if (const auto* key = std::get_if<KeyCommand>(&command)) {
        if (key->press.empty()) Fail(line, "the key is unknown");
        if (key->count == 0 || key->count > kMaxKeyCount) Fail(line, "the count is out of range");
    } else if (const auto* type = std::get_if<TypeCommand>(&command)) {
        for (const char c : type->text) {
            if (Keys_TypeChar(c).empty()) Fail(line, "a character cannot be typed");
        }
    } else if (const auto* until = std::get_if<UntilCommand>(&command)) {
        if (until->text.empty() || until->limit_ms > kMaxScriptWaitMs) {
            Fail(line, "it has no text or its limit is out of range");
        }
    } else if (const auto* expect = std::get_if<ExpectCommand>(&command)) {
        if (expect->text.empty() || !InCell(expect->row, expect->column)) {
            Fail(line, "it has no text or its cell is out of range");
        }
    } else if (const auto* colour = std::get_if<ExpectColourCommand>(&command)) {
        if (!InCell(colour->row, colour->column) || colour->colour < 0 ||
            colour->colour > static_cast<int>(kMaxScriptByte)) {
            Fail(line, "its cell or colour is out of range");
        }
    } else if (const auto* wait = std::get_if<WaitCommand>(&command)) {
        if (wait->wait_ms > kMaxScriptWaitMs) Fail(line, "its number is too large");
    } else if (const auto* exit = std::get_if<ExitCommand>(&command)) {
        if (exit->code < 0 || exit->code > static_cast<int>(kMaxScriptByte)) {
            Fail(line, "its code is out of range");
        }
    } else if (const auto* seed = std::get_if<SeedCommand>(&command)) {
        if (seed->seed > kMaxScriptSeed) Fail(line, "its number is too large");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int first_problem = 0;
    size_t accepted = 0;
    for (const ScriptLine& line : Script_Lines(text)) {
        if (line.number < 1) Fail(line, "its number is not a line of the file");
        ScriptCommand command;
        if (!Script_ParseLine(line, command).empty()) {
            if (first_problem == 0) first_problem = line.number;
            continue;
        }
        CheckAsTheDriver(line, command);
        if (first_problem == 0) ++accepted;
    }
    // The whole script is refused at its first bad line, or kept whole.
    const ParsedScript script = Script_Parse(text);
    if (script.problem_line != first_problem ||
        script.steps.size() != (first_problem == 0 ? accepted : 0)) {
        std::fprintf(stderr, "fuzz: the script's parse disagrees with its lines' parses\n");
        std::abort();
    }
    return 0;
}
