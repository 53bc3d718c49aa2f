#!/bin/sh
# Runs one of the Windows suites' programs under Wine for ctest (the suites' cross-compiling
# emulator): WINE PROGRAM ARGS... Now and then, on a loaded machine, a wine call ends at once with
# an error code and without a byte of output: the program never started (GoogleTest prints its
# banner before any test). Such a call is made once more, and said so on standard error; a program
# that started and failed, or printed anything at all, is never repeated.
wine=$1
shift
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    started=$(date +%s%N)
    "$wine" "$@" >"$out" 2>"$err"
    rc=$?
    cat "$out"
    cat "$err" >&2
    if [ "$rc" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 2 ]; then exit "$rc"; fi
    echo "wine_suite.sh: wine ended with code $rc after $(( ($(date +%s%N) - started) / 1000000 )) ms" \
         "without any output (the program did not start); once more" >&2
done
