#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the library
# and the suites once more with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)
# and runs them again there, all but the GUI test (label "gui"), which needs a real X server;
# then cross-builds the Windows programs and suites (build-win) and runs them under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# MinGW-w64, Wine and GoogleTest's sources are for the Windows run at the end.
bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine wine64 googletest zip
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure)

# Sanitizer run. Qt and the font stack keep some allocations for the life of the process;
# those, and only those, are listed in tests/sanitizer-suppressions.
suppressions=$(pwd)/tests/sanitizer-suppressions
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVLC_SANITIZE=ON -DQVLC_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target qvlc_tests qvlc-inspect cmpqvl12 qvlc-samples
(cd build-asan && ctest -j "$jobs" -LE gui --output-on-failure)

# Windows run: the programs and the suites cross-built with MinGW-w64, run under Wine, and every
# golden script's report compared with the Linux build's (tests/windows/). One Wine prefix in the
# build folder, created once, and one wineserver for the whole run, stopped at the end.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
bash scripts/build-windows.sh -DQVLC_TESTS=ON -DQVLC_LINUX_BUILD="$(pwd)/build"
cmake --build build-win -j "$jobs" --target qvlc_tests
export WINEPREFIX=$(pwd)/build-win/wine-prefix WINEDEBUG=-all
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1   # creates the prefix on the first run
(cd build-win && ctest -j "$jobs" -L wine --output-on-failure)
