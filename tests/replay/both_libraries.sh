#!/bin/sh
# The whole-game script on the classic SDL 1.2 and on the compatibility library over SDL 2
# (tools/fetch_sdl_compat.sh): every screen, picture, state and sound log the same, byte for
# byte. Skipped when the compatibility library has not been fetched.
# usage: both_libraries.sh BRUNOLT_REPLAY SCRIPT SDL_LIBRARY_DIR
# SPDX-License-Identifier: GPL-2.0-or-later
set -u
test_name=replay_both_libraries
replay=$1
script=$2
. "$(dirname "$0")/../support/game_process.sh"
. "$(dirname "$0")/../support/x_server.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
classic=$(mktemp -d)
compat=$(mktemp -d)
trap 'rm -rf "$classic" "$compat"' EXIT
(cd "$classic" && "$replay" --speed max "$script" >/dev/null) || fail "the classic library's run failed"
use_sdl_library "$3"
(cd "$compat" && "$replay" --speed max "$script" >/dev/null) || fail "the compatibility library's run failed"
[ -n "$(ls "$classic")" ] || fail "the script left nothing to compare"
diff -r "$classic" "$compat" >/dev/null || fail "the two libraries' outputs differ: $(diff -rq "$classic" "$compat")"
echo "$test_name: $(ls "$classic" | wc -l) outputs the same on both libraries"
