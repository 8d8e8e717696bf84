#!/bin/sh
# The virtual mixer's time: three clicks of the menu's time setting, a cycle of the telephone's
# waiting tone (the mean of three) and the pulses of a dialled 5 with sound on and with sound
# off, played in virtual time, must take exactly the game time that the real mixer's callbacks
# of 1024 frames give them.
# With --against-real N it also plays both scripts N times in real time on SDL_mixer (dummy
# audio output) and compares the mean of each figure with the virtual one, within one pass of
# the display loop (16 ms). That is a measurement, not a test: in real time each figure moves
# by up to a callback (46 ms) from run to run, with the phase of the loop's passes, the keys
# and the callbacks, and with the machine's load; it takes about 15 s a round.
# usage: mixer_timing.sh BRUNOLT_REPLAY [--against-real N]
# SPDX-License-Identifier: GPL-2.0-or-later
set -u
replay=$1
rounds=0
if [ "${2:-}" = --against-real ]; then rounds=${3:-5}; fi
here=$(cd "$(dirname "$0")" && pwd)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tolerance_ms=16
# Game time in ms: callbacks of 46.4 ms, each sound's end seen at the next pass of the loop.
expected="clicks 176
cycle 2176
dial_on 880
dial_off 640"

# play SCRIPT FOLDER [OPTIONS]: plays sound_SCRIPT.replay into $work/FOLDER.
play() {
    script=$1
    folder=$2
    shift 2
    mkdir -p "$work/$folder"
    (cd "$work/$folder" && "$replay" "$@" "$here/sound_$script.replay" >/dev/null) ||
        { echo "mixer_timing: the run of sound_$script in $folder failed"; exit 1; }
}

# span LOG FROM [NTH TO]: game time from the first line FROM to the NTH line TO (the log's last
# line when TO is not given); "none" when either is missing.
span() {
    awk -v from="$2" -v nth="${3:-0}" -v to="${4:-}" '
        { what = $0; sub(/^[0-9]+ /, "", what) }
        start == "" && what == from { start = $1 }
        to != "" && what == to && ++seen == nth { end = $1 }
        { last = $1 }
        END {
            if (to == "") end = last
            if (start == "" || end == "") print "none"; else print end - start
        }' "$1"
}

# The four figures of the runs in $work/$1.
measure() {
    on=$work/$1/sound_on_sounds.txt
    off=$work/$1/sound_off_sounds.txt
    echo "clicks $(span "$on" "tune L50O4a" 3 "tune L50O4a")"
    cycles=$(span "$on" "tune O2L15a" 4 "tune O2L15a")
    if [ "$cycles" = none ]; then echo "cycle none"; else echo "cycle $((cycles / 3))"; fi
    echo "dial_on $(span "$on" "tune L50O0aP30")"
    echo "dial_off $(span "$off" "tune P25")"
}

play on virtual
play off virtual
measure virtual >"$work/virtual.txt"
echo "$expected" >"$work/expected.txt"
if ! cmp -s "$work/virtual.txt" "$work/expected.txt"; then
    echo "mixer_timing: the virtual figures (ms) differ from the real mixer's callbacks:"
    paste "$work/virtual.txt" "$work/expected.txt"
    exit 1
fi
echo "mixer_timing: virtual time (ms):" $(cat "$work/virtual.txt")
[ "$rounds" -gt 0 ] || exit 0

for round in $(seq "$rounds"); do
    # Real time: both scripts at once.
    play on real$round --speed 1 --real-mixer &
    on_pid=$!
    play off real$round --speed 1 --real-mixer
    wait $on_pid || exit 1
    measure real$round >>"$work/real.txt"
done
failed=0
while read -r name virtual_ms; do
    summary=$(awk -v name="$name" '$1 == name && $2 != "none" {
            n++; sum += $2; if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2 }
        END { if (n) printf "%d %d %d\n", sum / n + 0.5, min, max; else print "none" }' \
        "$work/real.txt")
    set -- $summary
    echo "mixer_timing: $name: virtual $virtual_ms ms; real mean ${1} ms (${2:-}..${3:-}) over $rounds"
    if [ "$1" = none ] || [ $(($1 - virtual_ms)) -gt "$tolerance_ms" ] ||
        [ $((virtual_ms - $1)) -gt "$tolerance_ms" ]; then
        failed=1
    fi
done <"$work/virtual.txt"
[ "$failed" -eq 0 ] || { echo "mixer_timing: a mean differs by more than $tolerance_ms ms"; exit 1; }
