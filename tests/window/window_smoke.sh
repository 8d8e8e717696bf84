#!/bin/sh
# The real game in an X server of its own (Xvfb), found and typed at with xdotool. The
# window must be 320 x 200 on the disclaimer and 640 x 480 on the menu; a key, Right and
# Ctrl+Break (the Pause key with Ctrl, as a keyboard sends it) must end the game with exit code
# 0, and so must SIGTERM and the window's close button. Skipped where Xvfb or xdotool is missing.
# BRUNOLT_SDL_LIBRARY names a folder with another SDL 1.2 library to run the game on.
# usage: window_smoke.sh GAME [CLOSE_WINDOW_TOOL]
# SPDX-License-Identifier: GPL-2.0-or-later
set -u
test_name=window_smoke
game=$1
closer=${2:-}
. "$(dirname "$0")/../support/game_process.sh"
. "$(dirname "$0")/../support/x_server.sh"

need_tools Xvfb xdotool
if [ -n "${BRUNOLT_SDL_LIBRARY:-}" ]; then use_sdl_library "$BRUNOLT_SDL_LIBRARY"; fi
start_x_server
trap 'stop_x_server' EXIT

# Disclaimer, a key, the menu, Right, Ctrl+Break.
start_game
wait_until 60 window_is 320x200 ||
    fail "no 320 x 200 window on the disclaimer (windows: $(windows); $(cat "$game_log"))"
press space || fail "cannot type into the window"
wait_until 60 window_is 640x480 || fail "no 640 x 480 window after a key on the disclaimer"
press Right ctrl+Pause || fail "cannot type into the window"
expect_exit_zero 30 "Ctrl+Break on the menu"

start_game
wait_until 60 window_is 320x200 || fail "no window to send SIGTERM to (windows: $(windows))"
kill -s TERM "$game_pid"
expect_exit_zero 30 "SIGTERM on the disclaimer"

if [ -n "$closer" ]; then
    start_game
    wait_until 60 window_is 320x200 || fail "no window to close"
    "$closer" "$(game_window)" || fail "cannot ask the window to close"
    expect_exit_zero 30 "closing the window"
fi
echo "$test_name: the window and the ways out work under a real X server"
