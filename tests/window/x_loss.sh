#!/bin/sh
# The game when its X server goes away, and when its window is destroyed under it: killed at
# the disclaimer, on the menu, on the telephone while the waiting tone sounds and while a number
# is dialled, the server must take the game with it within 2 s, exit code 1 and one line on
# standard error; a destroyed window must end it within 2 s with exit code 1. Skipped where Xvfb
# or xdotool is missing. BRUNOLT_SDL_LIBRARY names a folder with another SDL 1.2 library.
# usage: x_loss.sh GAME
# SPDX-License-Identifier: GPL-2.0-or-later
set -u
test_name=x_loss
game=$1
. "$(dirname "$0")/../support/game_process.sh"
. "$(dirname "$0")/../support/x_server.sh"

need_tools Xvfb xdotool
if [ -n "${BRUNOLT_SDL_LIBRARY:-}" ]; then use_sdl_library "$BRUNOLT_SDL_LIBRARY"; fi
trap 'stop_x_server' EXIT
lost_line="Brunolt: the connection to the X server was lost"

# A new server and the game on it, up to the screen $1: disclaimer, menu, telephone or dial.
start_at() {
    start_x_server
    start_game
    wait_until 60 window_is 320x200 || fail "no window on the disclaimer (windows: $(windows); $DISPLAY; $(cat "$game_log"))"
    [ "$1" = disclaimer ] && return
    press space || fail "cannot type into the window"
    wait_until 60 window_is 640x480 || fail "no 640 x 480 window after the disclaimer"
    [ "$1" = menu ] && return
    # The menu's third entry plays; the telephone's waiting tone then sounds at once.
    sleep 1
    press Right Right Return || fail "cannot choose the menu's game"
    sleep 2
    [ "$1" = telephone ] && return
    # A 5 and Enter: half a second of its pulses and the game is still dialling.
    press Right Right Right Right Right Return || fail "cannot dial"
    sleep 0.5
}

for screen in disclaimer menu telephone dial; do
    start_at $screen
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended on its own before the $screen"
    stop_x_server
    expect_exit 1 2 "the X server killed at the $screen"
    [ "$(cat "$game_log")" = "$lost_line" ] ||
        fail "the X server killed at the $screen: standard error was not one line: $(cat "$game_log")"
    rm -f "$game_log"
done

start_at menu
xdotool windowclose "$(game_window)" || fail "cannot destroy the window"
expect_exit 1 2 "the window destroyed on the menu"
rm -f "$game_log"
echo "$test_name: the game ends when its X server or its window goes away"
