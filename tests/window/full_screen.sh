#!/bin/sh
# Alt+Enter and the window's place in a real X server, without a window manager and under
# openbox: the menu's window lies wholly on the 1024 x 768 screen after growing from the
# disclaimer's; Alt+Enter shows the same picture, pixel for pixel, in the middle of a full
# screen that has no other colours than the page's (a scaled or blended picture would have
# others); Alt+Enter again brings the window back on the screen. Skipped where Xvfb, xdotool
# or openbox is missing. BRUNOLT_SDL_LIBRARY names a folder with another SDL 1.2 library.
# usage: full_screen.sh GAME SCREEN_PICTURE_TOOL
# SPDX-License-Identifier: GPL-2.0-or-later
set -u
test_name=full_screen
game=$1
picture=$2
. "$(dirname "$0")/../support/game_process.sh"
. "$(dirname "$0")/../support/x_server.sh"

need_tools Xvfb xdotool openbox
if [ -n "${BRUNOLT_SDL_LIBRARY:-}" ]; then use_sdl_library "$BRUNOLT_SDL_LIBRARY"; fi
work=$(mktemp -d)
wm_pid=
trap 'kill "$wm_pid" 2>/dev/null; stop_x_server; rm -rf "$work"' EXIT

# The game window's place and size as "X Y WIDTH HEIGHT".
window_rect() {
    xdotool getwindowgeometry --shell "$(game_window)" 2>/dev/null |
        awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}
on_screen() {
    set -- $(window_rect)
    [ $# -eq 4 ] && [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le 1024 ] &&
        [ $(($2 + $4)) -le 768 ]
}
# The menu's picture in the middle of the screen is the one its window showed.
middle_is_menu() {
    "$picture" 192 144 640 480 "$work/middle.ppm" >/dev/null && cmp -s "$work/middle.ppm" "$work/menu.ppm"
}

# Two readings of the menu's window half a second apart that agree; the last is kept.
menu_is_still() {
    "$picture" --window "$(game_window)" 0 0 640 480 "$work/menu.ppm" >/dev/null &&
        sleep 0.5 &&
        "$picture" --window "$(game_window)" 0 0 640 480 "$work/again.ppm" >/dev/null &&
        cmp -s "$work/menu.ppm" "$work/again.ppm"
}

for manager in none openbox; do
    start_x_server
    if [ "$manager" = openbox ]; then
        openbox >/dev/null 2>&1 &
        wm_pid=$!
        wait_until 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window' ||
            sleep 2
    fi
    start_game
    wait_until 60 window_is 320x200 || fail "$manager: no window on the disclaimer ($(windows); $(cat "$game_log"))"
    press space || fail "$manager: cannot type into the window"
    wait_until 60 window_is 640x480 || fail "$manager: no 640 x 480 window on the menu"
    wait_until 20 on_screen || fail "$manager: the menu's window $(window_rect) is not on the screen"
    # What the menu shows, once it has stopped changing (on a loaded machine the drawing of the
    # menu may still go on a second after its window has grown).
    wait_until 20 menu_is_still || fail "$manager: the menu did not stop changing"
    press alt+Return || fail "$manager: cannot type into the window"
    wait_until 20 middle_is_menu || {
        [ -z "${BRUNOLT_KEEP_PICTURES:-}" ] ||
            { cp "$work/menu.ppm" "$work/middle.ppm" "$BRUNOLT_KEEP_PICTURES/"; "$picture" 0 0 1024 768 "$BRUNOLT_KEEP_PICTURES/screen.ppm"; }
        fail "$manager: after Alt+Enter the menu is not whole in the middle of the screen"
    }
    colours=$("$picture" 0 0 1024 768) || fail "$manager: cannot read the screen"
    [ "$colours" -le 16 ] || fail "$manager: the full screen shows $colours colours, not the page's"
    press alt+Return || fail "$manager: cannot type into the window"
    wait_until 20 window_is 640x480 || fail "$manager: Alt+Enter again gave no 640 x 480 window"
    wait_until 20 on_screen || fail "$manager: the window $(window_rect) came back off the screen"
    kill -s TERM "$game_pid"
    expect_exit_zero 30 "$manager: SIGTERM"
    kill "$wm_pid" 2>/dev/null
    wm_pid=
    stop_x_server
done
echo "$test_name: Alt+Enter shows the whole page in its own colours, and the window stays on the screen"
