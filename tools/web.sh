#!/bin/sh
# Builds Brunolt for a web browser into build-web/ with Debian's emscripten: the unchanged game
# and runtime (the desktop's CMake description, through emcmake), its data files and the page
# (web/index.html and its loader, manifest, icons and service worker). With --serve [PORT] it
# then serves build-web/ on localhost (default port 8000) with a plain static server, as any
# host would; open http://localhost:PORT/ to play.
# SPDX-License-Identifier: GPL-2.0-or-later
set -e
cd "$(dirname "$0")/.."
serve=false
port=8000
case "${1:-}" in
    "") ;;
    --serve) serve=true; port=${2:-8000} ;;
    --help)
        echo "usage: tools/web.sh [--serve [PORT]]"
        echo "       builds the game for a web browser into build-web/; --serve also serves it"
        exit 0 ;;
    *)
        echo "usage: tools/web.sh [--serve [PORT]]" >&2
        exit 2 ;;
esac

# Debian 12's emscripten needs node-acorn, and Node finds it only through NODE_PATH.
./tools/setup.sh
for p in emscripten node-acorn; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="${missing:-} $p"
    fi
done
if [ -n "${missing:-}" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    echo "web: installing$missing"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing >/dev/null
fi
export NODE_PATH=/usr/share/nodejs

# The data files (the pictures are made by a native tool) and the catalogue compiler come from
# a native build.
cmake -S . -B build -DBRUNOLT_WERROR=ON >/dev/null
cmake --build build -j2 --target brunolt_data brunolt_pictures pocompile brunolt_icons iconmake >/dev/null
mkdir -p build-web/data
for f in build/bin/*.grh build/bin/*.ogg build/bin/tempo.max; do
    cmp -s "$f" "build-web/data/${f##*/}" || cp "$f" build-web/data/
done

# The page's CMake build takes the catalogue compiler from the native one and preloads
# build-web/data; ccache, where there is one, keeps a rebuild short.
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
emcmake cmake -S . -B build-web -DBRUNOLT_WERROR=ON -DBRUNOLT_POCOMPILE="$(pwd)/build/bin/pocompile" \
    $launcher >/dev/null
cmake --build build-web -j2 >/dev/null
version=$(sed -n 's/^project(Brunolt VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The page names the version it plays, the one of the top CMakeLists.
sed "s/@VERSION@/$version/" web/index.html >build-web/index.html
cp web/words.js web/loader.js web/sw.js web/manifest.webmanifest build-web/
cp web/page.js web/page.css web/touch.js build-web/
cp build/icons/32.png build-web/favicon.png
for size in 192 512; do
    [ -s "build-web/icon-$size.png" ] || build/bin/iconmake "$size" "build-web/icon-$size.png"
done
# Left by builds that used WebAssembly threads.
rm -f build-web/brunolt.worker.js
echo "web: built build-web/ (index.html, words.js, loader.js, page.js, page.css, touch.js," \
    "brunolt.js, brunolt.wasm, brunolt.data, sw.js, manifest.webmanifest, favicon.png, icon-192.png, icon-512.png)"

if $serve; then
    echo "web: serving build-web/ on http://localhost:$port/ (Ctrl+C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory build-web "$port"
fi
