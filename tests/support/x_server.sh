# Shell helpers of the tests that run the game in a real X server (Xvfb), typed at with xdotool:
# sourced after game_process.sh, not run.
# SPDX-License-Identifier: GPL-2.0-or-later

# Exits with the skip code unless every tool named is installed.
need_tools() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "$test_name skipped: $tool is not installed (tools/setup.sh --test installs it)"
            exit 77
        fi
    done
}

# Runs the game on the SDL 1.2 library unpacked under $1 (tools/fetch_sdl_compat.sh) instead of
# the installed one; skips the test when it has not been fetched.
use_sdl_library() {
    sdl_dir=$(find "$1" -name libSDL-1.2.so.0 -printf '%h\n' 2>/dev/null | head -n 1)
    sdl2_dir=$(find "$1" -name libSDL2-2.0.so.0 -printf '%h\n' 2>/dev/null | head -n 1)
    if [ -z "$sdl_dir" ] || [ -z "$sdl2_dir" ]; then
        echo "$test_name skipped: no SDL 1.2 compatibility library under $1" \
            "(tools/fetch_sdl_compat.sh fetches it)"
        exit 77
    fi
    LD_LIBRARY_PATH="$sdl_dir:$sdl2_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    export LD_LIBRARY_PATH
}

x_pid=
# Starts an X server of its own on a free display (1024 x 768) and points DISPLAY at it.
start_x_server() {
    display_file=$(mktemp)
    # Without -noreset the server resets when its last client leaves, and refuses the next.
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$display_file" \
        >/dev/null 2>&1 &
    x_pid=$!
    wait_until 20 test -s "$display_file" || fail "the X server did not start"
    DISPLAY=:$(head -n 1 "$display_file")
    export DISPLAY
    rm -f "$display_file"
    # A client must get in before the game tries, which tries once.
    wait_until 20 xdotool getmouselocation >/dev/null 2>&1 ||
        fail "the X server on $DISPLAY takes no client"
}

# Ends the server as a crash or a logout would for the game, but lets it remove its lock.
stop_x_server() {
    kill "$x_pid" 2>/dev/null
    wait "$x_pid" 2>/dev/null
    x_pid=
}

# The X11 driver or none: without the server, SDL would fall back to drawing in the terminal.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# A leak checker in the game must not count what the X library keeps.
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../window" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
# ThreadSanitizer waits a second at every exit for late reports; the game must end at once.
TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS }atexit_sleep_ms=0"
export TSAN_OPTIONS

game_window() { xdotool search --name '^Untitled$' 2>/dev/null | head -n 1; }
# What the X server shows, for a failure's message.
windows() {
    for w in $(xdotool search --name '.' 2>/dev/null); do
        printf '%s "%s" %s; ' "$w" "$(xdotool getwindowname "$w")" \
            "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')"
    done
}
window_is() {
    window=$(game_window)
    [ -n "$window" ] && xdotool getwindowgeometry "$window" 2>/dev/null | grep -q "Geometry: $1\$"
}
# Keys go where the input focus is; without a window manager nobody gives it to the game.
press() {
    xdotool windowfocus --sync "$(game_window)" && xdotool key --delay 100 "$@"
}
