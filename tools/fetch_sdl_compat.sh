#!/bin/sh
# Fetches Debian's SDL 1.2 compatibility library (the SDL 1.2 interface over SDL 2, the only
# SDL 1.2 of newer distributions) and the SDL 2 under it, and unpacks both into BUILD/sdl-compat
# without installing them, so that the tests can run the game on it through LD_LIBRARY_PATH
# beside the installed classic library. A second run with the same versions fetches nothing.
# usage: tools/fetch_sdl_compat.sh BUILD_DIR
# SPDX-License-Identifier: GPL-2.0-or-later
set -e
if [ $# -ne 1 ]; then
    echo "usage: tools/fetch_sdl_compat.sh BUILD_DIR" >&2
    exit 2
fi
target=$1/sdl-compat
packages="libsdl1.2-compat libsdl2-2.0-0"
if ! command -v apt-get >/dev/null 2>&1; then
    echo "fetch_sdl_compat: no apt-get here; the tests on the compatibility library are skipped"
    exit 0
fi
versions=$(apt-cache policy $packages | sed -n 's/^  Candidate: //p' | tr '\n' ' ')
if [ -f "$target/versions" ] && [ "$(cat "$target/versions")" = "$versions" ]; then exit 0; fi
rm -rf "$target"
mkdir -p "$target/debs" "$target/root"
# apt-get download writes into the working directory, as the user _apt where it can.
chmod 777 "$target/debs"
# Without package lists (a machine that never ran apt-get update) the first try fails.
if ! (cd "$target/debs" && apt-get download -q $packages >/dev/null 2>&1); then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    (cd "$target/debs" && apt-get download -q $packages >/dev/null)
fi
for deb in "$target"/debs/*.deb; do dpkg -x "$deb" "$target/root"; done
echo "$versions" >"$target/versions"
echo "fetch_sdl_compat: $(ls "$target/debs" | tr '\n' ' ')unpacked into $target/root"
