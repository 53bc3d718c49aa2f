#!/usr/bin/env bash
# The Windows run of the README's test command: cross-builds the programs and the suites with
# MinGW-w64 (build-win, see build-windows.sh) and runs them under Wine, label "wine", every golden
# script's report compared with the Linux build's (build/, which test.sh builds first). One Wine
# prefix in the build folder, created once, and one wineserver for the whole run, stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine wine64 googletest zip
# One X server for the whole Wine run: Wine's desktop process starts with the first wine call and
# keeps the display it found then, so the GUI test's window must go to that same display.
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"; fi
jobs=${JOBS:-$(nproc)}   # JOBS=N limits the parallel build and test jobs
bash scripts/build-windows.sh -DQVLC_TESTS=ON -DQVLC_LINUX_BUILD="$(pwd)/build"
cmake --build build-win -j "$jobs" --target qvlc_tests
export WINEPREFIX=$(pwd)/build-win/wine-prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"   # wineserver starts only in an existing folder; wine fills it below
wineserver -p </dev/null >/dev/null 2>&1 || true   # one left running by an earlier run serves as well
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1   # creates the prefix on the first run
(cd build-win && ctest -j "$jobs" -L wine --output-on-failure)
