#!/bin/sh
# Makes the release files in release/: the Debian package (checked as CI checks it), the source
# tarball of the committed tree, the web build as one zip for any static host, and SHA256SUMS.
# Every one carries the version of the top CMakeLists.txt, the only place it is written.
# SPDX-License-Identifier: GPL-2.0-or-later
set -e
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Brunolt VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=release
fail() { echo "release: FAIL: $*" >&2; exit 1; }
[ -n "$version" ] || fail "no version in CMakeLists.txt"
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release: warning: uncommitted changes are in the package but not in the tarball" >&2
fi
./tools/setup.sh --test
rm -rf "$out"
mkdir "$out"

# The package: a build of its own, optimised and hardened, without the tests.
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
# shellcheck disable=SC2086
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DBRUNOLT_WERROR=ON $launcher >/dev/null
cmake --build build-release -j "$(nproc)"
sh tests/install/check_package.sh build-release
deb=build-release/brunolt_${version}_$(dpkg --print-architecture).deb
[ "$(build-release/bin/Brunolt --version)" = "Brunolt $version" ] || fail "the game's --version"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/metainfo/org.brunolt.Brunolt.metainfo.xml |
    grep -q "<release version=\"$version\"" || fail "the metainfo's release"
cp "$deb" "$out/"

# The source: the committed tree, in one folder named after the release.
git archive --format=tar --prefix="brunolt-$version/" HEAD | gzip -9n >"$out/brunolt-$version.tar.gz"

# The web build: the page's files in build-web/ (not the CMake build's own), stored with the
# commit's time so the same commit gives the same zip.
./tools/web.sh
grep -q "Brunolt $version<" build-web/index.html || fail "the page's version"
python3 - build-web "$out/brunolt-$version-web.zip" "$(git log -1 --format=%ct)" <<'EOF'
import os, sys, time, zipfile
folder, zip_path, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
# The files tools/web.sh names when it is done, which a static host needs (README.md).
names = sorted(["index.html", "words.js", "loader.js", "page.js", "page.css", "touch.js",
                "brunolt.js", "brunolt.wasm", "brunolt.data", "sw.js", "manifest.webmanifest",
                "favicon.png", "icon-192.png", "icon-512.png"])
with zipfile.ZipFile(zip_path, "w") as archive:
    for name in names:
        entry = zipfile.ZipInfo(name, time.gmtime(epoch)[:6])
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.external_attr = 0o644 << 16
        with open(os.path.join(folder, name), "rb") as f:
            archive.writestr(entry, f.read(), compresslevel=9)
EOF

(cd "$out" && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
echo "release: Brunolt $version in $out/:"
(cd "$out" && wc -c -- *)
