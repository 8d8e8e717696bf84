#!/bin/sh
# Checks the formatting, builds the project three times (plain with gcc; clang with
# AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets; ThreadSanitizer with gcc)
# and runs the whole test suite in each (the plain build's on both SDL 1.2 libraries where it
# plays in a window), runs clang-tidy after the plain build, builds and checks the Debian
# package from the plain build, builds the web version, runs its fibers' test under Node and
# plays it in headless Chromium, then runs every fuzz target for a while and plays a range of
# random games; stops at the first failure. FUZZ_SECONDS sets each fuzz target's time
# (default 15), MONKEY_SEEDS the random games' seeds (default 1-40). Each step says how long
# it took.
# SPDX-License-Identifier: GPL-2.0-or-later
set -e
cd "$(dirname "$0")/.."
./tools/setup.sh --test
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
JOBS=$(nproc)
# step NAME: says how long the step before it took, then starts NAME's clock.
step() {
    now=$(date +%s)
    [ -z "${step_name:-}" ] || echo "test.sh: $step_name took $((now - step_start)) s"
    step_name=$1
    step_start=$now
}
step format
./tools/format.sh --check
# run_config DIR CC CXX [CMAKE OPTIONS]: configures, builds and tests one build folder.
run_config() {
    dir=$1; cc=$2; cxx=$3; shift 3
    # A folder made with another compiler is started afresh: CMake would otherwise reset its
    # cache on the switch and silently drop the options below.
    if [ -f "$dir/CMakeCache.txt" ] &&
        ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$cxx")\$" "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
    cmake -S . -B "$dir" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DBRUNOLT_WERROR=ON -DBUILD_TESTING=ON "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
    (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 300)
}
# The plain build's real-window tests and whole-game replay also run on the SDL 1.2
# compatibility library over SDL 2, fetched into its folder.
step "compatibility library"
./tools/fetch_sdl_compat.sh build
# Release: the package is made from this build, and debug information would only slow it.
step "plain build and tests"
run_config build gcc g++ -DCMAKE_BUILD_TYPE=Release
step clang-tidy
./tools/tidy.sh
step package
sh tests/install/check_package.sh build
step "web build"
./tools/web.sh
step "web tests"
node build-web/test/fibers_test.js
python3 tests/web/browser_test.py build-web build/bin/canvas_cells
python3 tests/web/language_test.py build-web build/bin/canvas_cells
python3 tests/web/touch_test.py build-web build/bin/canvas_cells
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
step "AddressSanitizer build and tests"
run_config build-asan clang clang++ -DBRUNOLT_SANITIZE=address -DBRUNOLT_FUZZ=ON
# Random play under the sanitizers: a fixed range of seeds, about a minute.
step "random games"
python3 tools/monkey/monkey.py --replay build-asan/bin/brunolt-replay --seeds "${MONKEY_SEEDS:-1-40}"
step "ThreadSanitizer build and tests"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/tests/tsan.supp" \
    run_config build-tsan gcc g++ -DBRUNOLT_SANITIZE=thread
step fuzzing
./tools/fuzz.sh build-asan "${FUZZ_SECONDS:-15}"
step done
echo "test.sh: all passed"
