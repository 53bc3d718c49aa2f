#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the library
# and the suites once more with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)
# and runs them again there, all but the GUI test (label "gui"), which needs a real X server;
# then cross-builds the Windows programs and suites (build-win) and runs them under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${JOBS:-$(nproc)}   # JOBS=N limits the parallel build and test jobs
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
cmake --build build-asan -j "$jobs" --target qvlc_tests qvlc-inspect cmpqvl12 qvlc-lsp qvlc-samples
(cd build-asan && ctest -j "$jobs" -LE gui --output-on-failure)

# The Windows run (build-win, under Wine).
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
bash scripts/test-windows.sh
