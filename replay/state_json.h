// The `state` command's text: the game's snapshot as one line of JSON.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "game_observer.h"

// The fields in the order players and tests know: the game's, then those of the screen that
// runs. Texts are code page 437, written as UTF-8.
std::string State_Json(const GameObservation& observation);
