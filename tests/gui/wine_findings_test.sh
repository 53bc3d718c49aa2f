#!/usr/bin/env bash
# The Windows build's cmpqvl12.exe --watch under Wine on an X server: a script with a typo'd
# property shows the findings strip (pale amber) across the top of the window and writes the
# warning on standard error; a click on the strip lists the finding (the strip grows); the fixed
# script rebuilds the window without the strip.
# Usage: wine_findings_test.sh WIN_BIN_DIR HOST_BIN_DIR SOURCE_DIR OUT_DIR   (on $DISPLAY, else under a new xvfb-run)
#   WIN_BIN_DIR holds cmpqvl12.exe, HOST_BIN_DIR the native build's qvlc-xwin.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
winbin=$(cd "$1" && pwd) hostbin=$(cd "$2" && pwd) src=$(cd "$3" && pwd) out=$4
mkdir -p "$out/res"
out=$(cd "$out" && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$out/wineprefix
    [ -d "$WINEPREFIX/drive_c" ] || wineboot --init >/dev/null 2>&1
    wineserver -p 2>/dev/null || true  # wineboot may have started it already
    own_prefix=1
fi
launcher=
# However the test ends, the program it started ends too (it would hold the test's output open).
cleanup() {
    if [ -n "$launcher" ] && kill -0 "$launcher" 2>/dev/null; then
        pkill -P "$launcher" 2>/dev/null || true  # the program, the launcher's child
        kill "$launcher" 2>/dev/null || true
    fi
    [ -z "$own_prefix" ] || wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
rm -f "$out/window.id" "$out"/*.png

script() {  # TITLE EXTRA-LINE
    printf 'script f;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n        property title=%s;\n%b        property color.i=16777215;\n    }\n}\n' "$1" "$2"
}
cp "$src/res/icon.ico" "$out/res/"
cd "$out"
script typo '        property titel=x;\n' > f.qvs

# The amber pixels (255, 236, 170) in a rectangle of a screenshot.
amber() {  # SHOT X Y W H
    convert "$out/$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | grep -c '(255,236,170' || true
}
check() {  # what, count, least
    echo "$1: $2 (at least $3)"
    [ "$2" -ge "$3" ] || { echo "FAILED: $1"; exit 1; }
}
none() {  # what, count
    echo "$1: $2 (none allowed)"
    [ "$2" -eq 0 ] || { echo "FAILED: $1"; exit 1; }
}

"$hostbin/qvlc-xwin" launch --timeout 240000 --idfile "$out/window.id" -- \
    wine "$winbin/cmpqvl12.exe" --watch f.qvs 2> "$out/err.txt" &
launcher=$!
for _ in $(seq 1 4800); do [ -s "$out/window.id" ] && break; sleep 0.05; done
[ -s "$out/window.id" ] || { echo "no window appeared"; exit 1; }
read -r window _ < "$out/window.id"
sleep 1.5
read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
import -window root "$out/typo.png"
# Folded, the strip is one line high (26 pixels) across the client area's width.
check "amber pixels of the folded strip" "$(amber typo.png "$x" "$y" 400 20)" 6000
none "amber pixels below the folded strip" "$(amber typo.png "$x" $((y + 30)) 400 10)"

xdotool mousemove $((x + 200)) $((y + 8)) click 1
sleep 1
import -window root "$out/listed.png"
check "amber pixels of the listed strip below its first line" "$(amber listed.png "$x" $((y + 30)) 400 10)" 3000

script fixed '' > f.new && mv f.new f.qvs
gone=
for _ in $(seq 1 40); do
    sleep 0.5
    window=$(xdotool search --onlyvisible --name '^fixed$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
done
[ -n "$window" ] || { echo "FAILED: the fixed script rebuilt nothing"; kill "$launcher"; exit 1; }
# NOTE: under Wine without a window manager the replaced window stays mapped, and the rebuilt one
# is first painted late: it is looked at where nothing else stands, once it has been painted there.
xdotool windowmove "$window" 640 480
sleep 3
read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
echo "rebuilt window at $x,$y"
import -window root "$out/fixed.png"
none "amber pixels after the fix" "$(amber fixed.png "$x" "$y" 400 30)"
check "white pixels of the rebuilt window" "$(convert "$out/fixed.png" -crop "400x30+$x+$y" +repage -depth 8 txt:- | grep -c '(255,255,255' || true)" 11000

"$hostbin/qvlc-xwin" close "$window"
timeout 20 tail --pid="$launcher" -f /dev/null || { echo "FAILED: the program did not end"; kill "$launcher"; exit 1; }
rc=0
wait "$launcher" || rc=$?
echo "cmpqvl12.exe exit code $rc"
tr -d '\r' < "$out/err.txt" | tee "$out/err.unix"
grep -qxF 'f.qvs:8: warning: form "Main" has no property "titel"; the line is skipped; did you mean "title"?' "$out/err.unix" ||
    { echo "FAILED: no warning on standard error"; exit 1; }
[ "$rc" -eq 0 ]
