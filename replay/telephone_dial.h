// The keys that choose and dial a number on the telephone screen, for the replay driver's
// `dial NUMBER|culprit|existing|nonexistent`.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "game_observer.h"

// Whether a new number can be dialled: the screen's first pass has drawn the culprit's number,
// no digit of an attempt is dialled and no call is going on.
bool Dial_Ready(const TelephoneObservation& state);

// The six digits a target names: the digits themselves, "culprit" (the culprit's number),
// "existing" (the target digit sum, neither the culprit's nor stored on a line; digits 1-9
// when possible, since a 0 takes ten pulses) or "nonexistent" (another digit sum). Returns an
// error text, empty on success.
std::string Dial_ChooseNumber(const TelephoneObservation& state, const std::string& target,
                              std::string& number);

// Key names for a number dialled from the start of an attempt: for each digit that many
// "right" and one "enter" (a 0 is "enter" alone: ten pulses). A value already chosen is
// taken back first with "left".
std::vector<std::string> Dial_Keys(const std::string& number, int digit_value);

// All of it: the keys that dial `target`, or an error text (no telephone screen, a number
// half dialled, a notice showing, a malformed number).
std::string Dial_KeysFromState(const GameObservation& observation, const std::string& target,
                               std::vector<std::string>& keys, std::string& number);
