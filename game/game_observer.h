// What the replay driver and the tests may read of the running game: a typed snapshot of it.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "game_state.h"

// The telephone's lines and the witnesses it remembers are numbered 1 to 10; in a snapshot
// they are listed from index 0.
inline constexpr size_t kObservedLines = 10;

struct MenuObservation {
    int16_t bankCityNumber = 0;
    int16_t stolenSum = 0;
    int16_t menuItem = 0;
};

struct TelephoneObservation {
    RtString culpritNumber;  // empty until the screen's first pass draws it
    int16_t targetSum = 0;
    std::array<RtString, kObservedLines> lineNumbers{};
    std::array<int16_t, kObservedLines> lineSums{};
    int16_t currentLine = 0;
    int16_t selectedLine = 0;
    RtString notice;  // empty: no notice showing
    RtString freeNumber;
    std::array<int16_t, kObservedLines> clueKind{};  // by witness; 0: never talked to
    std::array<int16_t, kObservedLines> daysAgo{};
    int16_t commsCount = 0;
    int16_t elapsed = 0;
    int16_t remaining = 0;
    bool linesFull = false;
    int16_t freeRoll = 0;
    int16_t digitValue = 0;  // the value chosen for the next digit
    int16_t digitCount = 0;  // digits of the attempt dialled so far
    RtString dialledNumber;
    bool callInProgress = false;  // from a complete attempt to the end of its outcome
};

struct ScoresObservation {
    RtString typedName;
    int16_t typedCount = 0;
    int16_t newTime = 0;
};

// The game's state once the main flow has registered it, and the part of the screen that runs
// (at most one of menu, telephone and scores).
struct GameObservation {
    std::optional<GameState> game;
    std::optional<MenuObservation> menu;
    std::optional<TelephoneObservation> telephone;
    std::optional<ScoresObservation> scores;
};

// The main flow registers its state here when it starts.
void Game_Observe(const GameState* state);

// A screen that has values of its own fills in its part of the snapshot while it runs.
using Game_ScreenObserver = void (*)(GameObservation& observation);
void Game_SetScreenObserver(Game_ScreenObserver observer);

// Publishes a screen's values for as long as one of its frames lives, also when the program
// ends inside the screen and its stack unwinds: `slot` is the pointer the screen's observer
// reads.
template <class Fields>
class ScopedScreenFields {
  public:
    ScopedScreenFields(const Fields*& slot, const Fields& fields, Game_ScreenObserver observer)
        : slot_(slot) {
        slot_ = &fields;
        Game_SetScreenObserver(observer);
    }
    ~ScopedScreenFields() {
        Game_SetScreenObserver(nullptr);
        slot_ = nullptr;
    }
    ScopedScreenFields(const ScopedScreenFields&) = delete;
    ScopedScreenFields& operator=(const ScopedScreenFields&) = delete;

  private:
    const Fields*& slot_;
};

// The snapshot, taken on the program thread (the driver asks for it at a statement check).
GameObservation Game_Observation();
