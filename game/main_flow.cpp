// The main flow: the disclaimer once, then menu, case, game and high scores for ever.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "errors.h"
#include "game_observer.h"
#include "game_state.h"
#include "numbers.h"

// Qualifies only when the result, read as a number, is strictly below the qualifying time and
// there was no timeout; e.g. "12" against 15 qualifies, "15" against 15 does not.
bool QualifiesForHighScores(const RtString& result_time, int16_t qualifying_time,
                            int16_t timed_out) {
    return Num_FromText(result_time) < qualifying_time && timed_out == 0;
}

void GameMain() {
    STMT(Num_StartFloatingPoint());
    GameState state;
    // The observer keeps the state's address, which holds because the loop below never leaves
    // GameMain.
    Game_Observe(&state);
    STMT(ShowDisclaimer());
    // No exit from here; the program ends only through the menu's exit, which calls Rt_End.
    for (;;) {
        // Sound and minutes persist across rounds, since the menu sets the first minutes only
        // while they are 0.
        STMT(ShowIntroAndMenu(state.bankCities, state.culpritIndex, state.soundOff,
                              state.playMinutes));
        STMT(GenerateCase(state.witnesses, state.suspects));
        STMT(PlayGame(state.witnesses, state.suspects, state.culpritIndex, state.soundOff,
                      state.playMinutes, state.resultTime, state.qualifyingTime, state.timedOut));
        if (QualifiesForHighScores(state.resultTime, state.qualifyingTime, state.timedOut)) {
            STMT(ShowHighScores(state.resultTime));
        }
    }
}
