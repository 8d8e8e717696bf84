// The snapshot of the running game for the replay driver and the tests.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "game_observer.h"

namespace {
// Program-thread state: what the running game has registered.
const GameState* g_state = nullptr;
Game_ScreenObserver g_screen_observer = nullptr;
}  // namespace

void Game_Observe(const GameState* state) {
    g_state = state;
}

void Game_SetScreenObserver(Game_ScreenObserver observer) {
    g_screen_observer = observer;
}

GameObservation Game_Observation() {
    GameObservation observation;
    if (g_state != nullptr) observation.game = *g_state;
    if (g_screen_observer != nullptr) g_screen_observer(observation);
    return observation;
}
