#!/bin/sh
# Installs the Debian package on a fresh minimal Debian 12 and starts it there: a debootstrap
# chroot (minbase) made for the run and removed after it, `apt-get install ./PACKAGE` with the
# packages and installed size it pulls in, `brunolt --version`, and a headless start that must
# reach the disclaimer. Needs root and Debian's mirror; downloads about 100 MB. Not part of the
# tests: run it by hand before a release.
# Usage: tools/clean_system_check.sh PACKAGE.deb REPLAY_DRIVER [MIRROR]
# REPLAY_DRIVER (build/bin/brunolt-replay) reads the disclaimer from the installed data, once
# the package's own figures are taken; its picture is left in clean-system-disclaimer.png.
# SPDX-License-Identifier: GPL-2.0-or-later
set -eu
deb=$(realpath "$1")
replay=$(realpath "$2")
mirror=${3:-http://deb.debian.org/debian}
out=$(pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "a chroot needs root"
if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
fi

root=$(mktemp -d /tmp/brunolt-clean-system.XXXXXX)
chmod 755 "$root"
cleanup() {
    for m in proc dev/pts dev; do umount "$root/$m" 2>/dev/null || true; done
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT
echo "clean system: debootstrap --variant=minbase bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
    { tail -n 20 "$root.log"; rm -f "$root.log"; fail "debootstrap"; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root "$@"; }
packages() { in_root dpkg-query -W -f='${Package} ${Installed-Size}\n' | sort; }

in_root apt-get update -qq
packages >"$root/before"
cp "$deb" "$root/tmp/"
# What the package needs without the libraries' recommended extras: apt-get's summary, not done.
in_root apt-get install --no-install-recommends --assume-no "/tmp/$(basename "$deb")" \
    >"$root/minimal.log" 2>&1 || true
echo "clean system: without recommended packages: $(sed -n \
    -e 's/.* \([0-9]*\) newly installed.*/\1 packages, /p' \
    -e 's/After this operation, \(.*\) of additional.*/\1/p' "$root/minimal.log" | tr -d '\n')"
in_root sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/$(basename "$deb")" \
    >"$root/install.log" 2>&1 || { cat "$root/install.log"; fail "apt-get install"; }
packages >"$root/after"
added=$(comm -13 "$root/before" "$root/after")
echo "$added" | awk '{size += $2} END {
    printf "clean system: apt-get install: %d packages (with brunolt), %.1f MB\n", NR, size / 1024 }'
echo "$added" | awk '{printf "%s ", $1} END {print ""}'
if echo "$added" | grep -q -- '-dev '; then fail "a build-time package was pulled in"; fi

version=$(in_root brunolt --version)
echo "clean system: brunolt --version: $version"
[ "$version" = "Brunolt $(dpkg-deb --field "$deb" Version)" ] || fail "--version"

# The installed game, headless: after a few seconds its program thread runs the opening, and
# SIGTERM ends it at once with exit code 0.
in_root sh -c 'cd /tmp && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy brunolt & pid=$!
    sleep 3
    threads=$(cat /proc/$pid/task/*/comm | tr "\n" " ")
    kill -TERM $pid
    wait $pid && echo "clean system: headless start ran the threads: $threads"' >"$root/start"
cat "$root/start"
grep -q ' program ' "$root/start" || fail "the headless game did not start its program thread"

# The disclaimer itself, read back from the installed data by the replay driver.
libraries=$(ldd "$replay" | awk '/=>/ {print $3}' | xargs dpkg -S 2>/dev/null |
    cut -d: -f1 | sort -u | tr '\n' ' ')
in_root sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $libraries" >/dev/null
cp "$replay" "$root/tmp/brunolt-replay"
printf 'until Premi un Tasto... 5000\nshot /tmp/disclaimer.png\nclose\n' >"$root/tmp/start.replay"
in_root sh -c 'cd /tmp && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ./brunolt-replay --dir /usr/lib/games/brunolt start.replay' >/dev/null ||
    fail "the replay driver did not reach the disclaimer"
cp "$root/tmp/disclaimer.png" "$out/clean-system-disclaimer.png"
echo "clean system: ok (disclaimer: $out/clean-system-disclaimer.png)"
