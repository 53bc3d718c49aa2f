#!/usr/bin/env bash
# The Windows build's cmpqvl12.exe --design under Wine on an X server: a drag moves a label and
# the rebuilt window shows it there; Right nudges it; Ctrl+S saves exactly those two lines (the
# file compared byte for byte, CR LF kept); an unsaved nudge makes closing (Alt+F4) ask, and Enter (Yes) saves it and
# the program ends with exit code 0.
# Usage: wine_design_test.sh WIN_BIN_DIR HOST_BIN_DIR SOURCE_DIR OUT_DIR   (on $DISPLAY, else under a new xvfb-run)
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
winbin=$(cd "$1" && pwd) hostbin=$(cd "$2" && pwd) src=$(cd "$3" && pwd) out=$4
rm -rf "$out" && mkdir -p "$out/res"
out=$(cd "$out" && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$out/wineprefix own_prefix=yes
    wineserver -p
fi
fail() { echo "FAILED: $*"; exit 1; }

cp "$src/res/icon.ico" "$out/res/"
cat > "$out/demo.qvs" <<'QVS'
#PROJECT REF="demo" VERSION="1.0"
script demo;
$ITEMS {
    create form [Main];
    create label [Greeting];
}
$OBJECTS {
    Main {
        property title=Design me;
        property left=100;
        property top=100;
        property width=400;
        property height=300;
        property color.i=16777215;
    }
    Greeting {
        property title=Hello there;
        property left=20;   // from the left
        property top=20;
        property color.i=65535;
    }
}
QVS
# CR LF line ends, as Windows editors write them: they must stay.
sed -i 's/$/\r/' "$out/demo.qvs"
cp "$out/demo.qvs" "$out/original.qvs"

# The shown design window, given the keyboard: a rebuild replaces it, and a search that meets the
# old one going away fails, so it is asked again.
focus_design_window() {
    local w=
    for _ in $(seq 1 100); do
        w=$(xdotool search --onlyvisible --name '^Design me$' 2>/dev/null | head -1 || true)
        [ -n "$w" ] && xdotool windowfocus "$w" 2>/dev/null && break
        sleep 0.1
    done
    sleep 0.3
}

cd "$out"
idfile=$out/window.id
"$hostbin/qvlc-xwin" launch --timeout 240000 --idfile "$idfile" -- wine "$winbin/cmpqvl12.exe" --design demo.qvs 2>"$out/stderr.txt" &
launcher=$!
# A failed check leaves no program behind (ctest would wait for its output until the time-out).
# (qvlc-xwin's child, the Wine program, holds ctest's output too: it goes as well.)
# Only this test's own processes: the launcher's child and the launcher (others may run the same program).
trap 'pkill -P "$launcher" 2>/dev/null || true; kill "$launcher" 2>/dev/null || true
      [ -z "$own_prefix" ] || wineserver -k 2>/dev/null || true' EXIT
for _ in $(seq 1 4800); do [ -s "$idfile" ] && break; sleep 0.05; done
[ -s "$idfile" ] || { wait "$launcher" || true; fail "no window appeared"; }
read -r window ms < "$idfile"
sleep 1
read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
echo "window $window at $x,$y after $ms ms"

# Drag the label from (30, 25) to (60, 45) of the client area: 30 right, 20 down. Wine hands the
# release over with the next motion of the pointer, as any real pointer makes one.
xdotool mousemove $((x + 30)) $((y + 25)) mousedown 1
sleep 0.3
xdotool mousemove $((x + 45)) $((y + 35))
sleep 0.2
xdotool mousemove $((x + 60)) $((y + 45))
sleep 0.3
xdotool mouseup 1
sleep 0.2
xdotool mousemove $((x + 61)) $((y + 46))
sleep 1.5
import -window root "$out/moved.png"
yellow=$(convert "$out/moved.png" -crop "40x10+$((x + 52))+$((y + 42))" +repage -depth 8 txt:- |
         grep -c '(255,255,0)' || true)
echo "yellow pixels at the label's new place: $yellow"
[ "$yellow" -ge 100 ] || fail "the rebuilt window does not show the label where it was dragged"

focus_design_window
xdotool key Right
sleep 1
focus_design_window
xdotool key ctrl+s
sleep 1
sed -e 's/left=20;   \/\/ from the left/left=51;   \/\/ from the left/' -e 's/top=20;/top=40;/' \
    "$out/original.qvs" > "$out/expected.qvs"
cmp "$out/demo.qvs" "$out/expected.qvs" || { diff "$out/original.qvs" "$out/demo.qvs" || true; fail "the saved script"; }
echo "saved: only the two lines changed"

# An unsaved nudge: closing (Alt+F4) asks; Enter answers Yes (save).
focus_design_window
xdotool key Right
sleep 1
focus_design_window
xdotool key alt+F4
asked=
for _ in $(seq 1 100); do
    asked=$(xdotool search --onlyvisible --name '^QVLC$' 2>/dev/null | head -1 || true)
    [ -n "$asked" ] && break
    sleep 0.1
done
[ -n "$asked" ] || { cat "$out/stderr.txt"; fail "closing with unsaved changes did not ask"; }
sleep 0.5
xdotool windowfocus "$asked" 2>/dev/null || true
xdotool key Return
rc=0
timeout 20 tail --pid="$launcher" -f /dev/null || { kill "$launcher"; fail "the program did not end"; }
wait "$launcher" || rc=$?
echo "cmpqvl12.exe exit code $rc"
grep -q 'left=52;' "$out/demo.qvs" || fail "Yes did not save the last nudge"
[ "$rc" -eq 0 ]
