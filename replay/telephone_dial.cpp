// Choosing the number a replay script asks for and the keys that dial it.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "telephone_dial.h"

namespace {

int Sum(const std::string& number) {
    int sum = 0;
    // Adds each character's distance from '0', so the result is a digit sum only for digit text:
    // "123456" sums to 21.
    for (char c : number) sum += c - '0';
    return sum;
}

bool SixDigits(const std::string& text) {
    if (text.size() != 6) return false;
    // Only ASCII '0' to '9' pass, so a sign or a space makes the text fail.
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool Stored(const TelephoneObservation& state, const std::string& number) {
    for (const std::string& stored : state.lineNumbers) {
        if (stored == number) return true;
    }
    return false;
}

}  // namespace

bool Dial_Ready(const TelephoneObservation& state) {
    return SixDigits(state.culpritNumber) && state.digitCount == 0 && !state.callInProgress;
}

std::string Dial_ChooseNumber(const TelephoneObservation& state, const std::string& target,
                              std::string& number) {
    if (target == "culprit") {
        if (!SixDigits(state.culpritNumber)) return "the culprit's number is not drawn yet";
        number = state.culpritNumber;
        return "";
    }
    if (target == "existing") {
        // Digits 1-9 first; only a very small digit sum needs zeros.
        for (bool zeros : {false, true}) {
            // Counting up from 100000 keeps a leading zero out and returns the smallest fitting
            // number of each pass.
            for (int n = 100000; n <= 999999; ++n) {
                const std::string candidate = std::to_string(n);
                if (!zeros && candidate.find('0') != std::string::npos) continue;
                if (Sum(candidate) != state.targetSum || candidate == state.culpritNumber ||
                    Stored(state, candidate)) {
                    continue;
                }
                number = candidate;
                return "";
            }
        }
        // Reached when every six-digit number with the target sum is the culprit's or stored, or
        // when no six-digit number has that sum.
        return "no existing number is left";
    }
    if (target == "nonexistent") {
        // 111111 sums to 6, so a target sum of 6 takes 111112, which sums to 7; either way the sum
        // differs from the target.
        number = state.targetSum == 6 ? "111112" : "111111";
        return "";
    }
    if (!SixDigits(target)) return "dial NUMBER|culprit|existing|nonexistent";
    if (target[0] == '0') return "a number cannot begin with 0";
    number = target;
    return "";
}

std::vector<std::string> Dial_Keys(const std::string& number, int digit_value) {
    // A digit_value of zero or less adds no "left". Example: digit_value 2 and a number starting
    // 30 give left, left, right, right, right, enter, enter, and so on.
    std::vector<std::string> keys(static_cast<size_t>(digit_value > 0 ? digit_value : 0), "left");
    for (char c : number) {
        for (int i = 0; i < c - '0'; ++i) keys.emplace_back("right");
        keys.emplace_back("enter");
    }
    return keys;
}

std::string Dial_KeysFromState(const GameObservation& observation, const std::string& target,
                               std::vector<std::string>& keys, std::string& number) {
    if (!observation.telephone) return "dial works only on the telephone screen";
    const TelephoneObservation& state = *observation.telephone;
    // The screen checks come before the choice, so a choosing error is reported only when a fresh
    // number could be composed.
    if (state.digitCount > 0) return "a number is half dialled";
    if (state.callInProgress) return "a call is going on";
    if (!state.notice.empty()) return "a notice is showing: no number can be composed";
    std::string error = Dial_ChooseNumber(state, target, number);
    if (!error.empty()) return error;
    keys = Dial_Keys(number, state.digitValue);
    return "";
}
