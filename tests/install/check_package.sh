#!/bin/sh
# Builds the Debian package from a build folder and checks it: exactly the installed files
# under /usr but the licence's text (no test, tool or replay driver), run-time dependencies on
# SDL 1.2's libraries rather than their -dev packages, and Debian's checker and AppStream's
# validator on it, which fail on any error or warning.
# Usage: check_package.sh BUILD_DIR
# SPDX-License-Identifier: GPL-2.0-or-later
set -eu
build=$1
list=$(cd "$(dirname "$0")" && pwd)/installed_files.txt
fail() { echo "FAIL: $*"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls -t "$build"/brunolt_*.deb | head -n 1)

dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' |
    LC_ALL=C sort >"$tmp/found"
grep -vx 'share/doc/brunolt/LICENSE' "$list" | LC_ALL=C sort | diff -u - "$tmp/found" ||
    fail "the package's files differ from $list"

[ "$(dpkg-deb --field "$deb" Package)" = brunolt ] || fail "package name"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl1.2debian libsdl-mixer1.2 libsdl-ttf2.0-0; do
    echo "$depends" | grep -q "$library" || fail "no dependency on $library: $depends"
done
if echo "$depends" | grep -q -- '-dev'; then fail "a build-time package in: $depends"; fi
# Info tags are shown, not failed on: each one left is explained in the lintian overrides.
lintian --pedantic --display-info --fail-on error,warning "$deb" 2>/dev/null ||
    fail "lintian (above)"
mkdir "$tmp/root"
dpkg-deb --extract "$deb" "$tmp/root"
appstreamcli validate --pedantic --strict --no-net "$tmp/root/usr/share/metainfo/"*.xml \
    >"$tmp/as" 2>&1 || { cat "$tmp/as"; fail "metainfo"; }
desktop-file-validate "$tmp/root/usr/share/applications/"*.desktop || fail "desktop entry"
echo "$(basename "$deb"): $(wc -c <"$deb") bytes, $(wc -l <"$tmp/found") files; Depends: $depends"
