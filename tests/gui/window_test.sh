#!/usr/bin/env bash
# Runs the real cmpqvl12 on an X server: waits for its window, takes a screenshot,
# closes the window as a window manager would and expects exit code 0.
# Usage: window_test.sh BIN_DIR SOURCE_DIR OUT_DIR   (run under xvfb-run)
set -euo pipefail
bin=$1 src=$2 out=$3
mkdir -p "$out"
idfile="$out/window.id"
rm -f "$idfile"
cd "$src"   # res/icon.ico lies in the repository root
"$bin/qvlc-xwin" launch --timeout 20000 --idfile "$idfile" -- "$bin/cmpqvl12" &
launcher=$!
for _ in $(seq 1 400); do [ -s "$idfile" ] && break; sleep 0.05; done
if [ ! -s "$idfile" ]; then
    echo "no window appeared"; wait "$launcher" || true; exit 1
fi
read -r window ms < "$idfile"
echo "window $window mapped after $ms ms"
sleep 0.5   # let the first frame be painted
import -window root "$out/cmpqvl12.png"
size=$(identify -format '%w %h' "$out/cmpqvl12.png")
echo "screenshot $size"
# The window's client area must show the form's face colour somewhere.
colors=$(convert "$out/cmpqvl12.png" -format %c histogram:info:- | wc -l)
[ "$colors" -gt 1 ] || { echo "screenshot is blank"; exit 1; }
"$bin/qvlc-xwin" close "$window"
set +e
wait "$launcher"
rc=$?
set -e
echo "cmpqvl12 exit code $rc"
[ "$rc" -eq 0 ]
