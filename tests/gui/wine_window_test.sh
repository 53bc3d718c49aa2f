#!/usr/bin/env bash
# The Windows build's cmpqvl12.exe under Wine on an X server: its window shows a red form with a
# yellow label in blue letters and the icon in the bottom-right corner (screenshot pixels); the
# label's hint shows in the script's colour; a click on the icon opens the host menu, and "Stop
# script" chosen with the keyboard ends the program with exit code 0. qvlc-inspect.exe --screenshot
# of the same script gives the window's pixels, and of a colour-keyed, half-transparent form the
# see-through pixels transparent.
# Usage: wine_window_test.sh WIN_BIN_DIR HOST_BIN_DIR SOURCE_DIR OUT_DIR   (on $DISPLAY, else under a new xvfb-run)
#   WIN_BIN_DIR holds cmpqvl12.exe, HOST_BIN_DIR the native build's qvlc-xwin.
# Wine runs in $WINEPREFIX when it is set (the test command's prefix and its persistent
# wineserver), else in a prefix of its own under OUT_DIR, whose wineserver it stops at the end.
set -euo pipefail
# Wine's desktop process keeps the display it was started with, so a shared prefix needs the X
# server its wineserver was started under; without one, this test brings its own.
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
winbin=$(cd "$1" && pwd) hostbin=$(cd "$2" && pwd) src=$(cd "$3" && pwd) out=$4
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in "$winbin/cmpqvl12.exe" "$hostbin/qvlc-xwin"; do
    [ -x "$tool" ] || [ -f "$tool" ] || { echo "missing $tool"; exit 1; }
done
export WINEDEBUG=${WINEDEBUG:--all}
# Wine's Mono and Gecko installers are not needed and would be offered in a fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$out/wineprefix
    wineserver -p
    trap 'wineserver -k 2>/dev/null || true' EXIT
fi

# Pixels of a rectangle of a screenshot (window.png unless SHOT is set) that satisfy a condition
# on r, g and b (0-255).
count_pixels() {  # X Y W H CONDITION
    convert "$out/${SHOT:-window.png}" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
        python3 -c '
import re, sys
cond = sys.argv[1]
n = 0
for line in sys.stdin:
    m = re.match(r"\d+,\d+: \((\d+),(\d+),(\d+)", line)
    if m:
        r, g, b = map(int, m.groups())
        n += eval(cond)
print(n)' "$5"
}
check() {  # what, count, least
    echo "$1: $2 (at least $3)"
    [ "$2" -ge "$3" ] || { echo "FAILED: $1"; exit 1; }
}

idfile=$out/window.id
rm -f "$idfile"
# The first window of a fresh Wine prefix can take a minute to come (Wine sets up its display
# driver and fonts then), so the wait is long; a warm prefix maps it within a second or two.
cd "$src"   # res/icon.ico lies in the repository root
"$hostbin/qvlc-xwin" launch --timeout 240000 --idfile "$idfile" -- \
    wine "$winbin/cmpqvl12.exe" -run tests/gui/winecolors.qvs &
launcher=$!
for _ in $(seq 1 4800); do [ -s "$idfile" ] && break; sleep 0.05; done
if [ ! -s "$idfile" ]; then
    echo "no window appeared"; wait "$launcher" || true; exit 1
fi
read -r window ms < "$idfile"
echo "window $window mapped after $ms ms"
sleep 1   # let the first frame be painted
# Without a window manager, Wine's X window is the form's client area: what the frame leaves of
# the script's 336 x 279, as qvlc-inspect.exe reports it (the sizes of every frame are
# wine_frame_test.sh's).
read -r x y w h < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
         END {print x, y, w, h}')
read -r rw rh cw ch < <(cd "$src" && wine "$winbin/qvlc-inspect.exe" -run tests/gui/winecolors.qvs 2>/dev/null |
    python3 -c 'import json, sys; w = json.load(sys.stdin)["window"]
print(w["width"], w["height"], w["client_width"], w["client_height"])')
echo "client area ${w}x${h} at $x,$y; the report: ${rw}x$rh outer, ${cw}x$ch client"
[ "$rw" -eq 336 ] && [ "$rh" -eq 279 ] || { echo "FAILED: the report's outer size is not the script's 336 x 279"; exit 1; }
[ "$w" -eq "$cw" ] && [ "$h" -eq "$ch" ] || { echo "FAILED: the client area is not the report's"; exit 1; }
import -window root "$out/window.png"

# qvlc-inspect.exe --screenshot draws the same client area, pixel for pixel, without showing it.
convert "$out/window.png" -crop "${w}x${h}+$x+$y" +repage "$out/client.png"
(cd "$src" && wine "$winbin/qvlc-inspect.exe" --screenshot "$(winepath -w "$out/inspect.png")" \
    tests/gui/winecolors.qvs >/dev/null) || { echo "FAILED: qvlc-inspect.exe --screenshot"; exit 1; }
differ=$(compare -metric AE "$out/client.png" "$out/inspect.png" null: 2>&1 || true)
echo "pixels of the screenshot that differ from the window's: $differ"
[ "$differ" = 0 ] || { echo "FAILED: the screenshot is not the window's picture"; exit 1; }

# The form's face is red where nothing stands on it.
check "red pixels of the form" "$(count_pixels $((x + 40)) $((y + 100)) 200 80 'r > 200 and g < 40 and b < 40')" 16000
# The label at 20,20: a yellow face (font size 20 makes it about 30 pixels high) with blue letters.
check "yellow pixels of the label" "$(count_pixels $((x + 20)) $((y + 20)) 100 25 'r > 200 and g > 200 and b < 60')" 1000
check "blue pixels of the caption" "$(count_pixels $((x + 20)) $((y + 20)) 100 25 'b > 150 and r < 100 and g < 100')" 150
inside=$(count_pixels $((x + 20)) $((y + 20)) 100 25 'r > 200 and g < 40 and b < 40')
echo "red pixels inside the label: $inside (none allowed)"
[ "$inside" -eq 0 ] || { echo "FAILED: the label's face shows the form's red"; exit 1; }
# The icon panel (40 x 40 in the client area's corner, the form's colour) holds the 32 x 32
# icon: most of its pixels are not red.
check "icon pixels in the panel" "$(count_pixels $((x + w - 36)) $((y + h - 36)) 32 32 'not (r > 200 and g < 40 and b < 40)')" 500

# The pointer resting on the label shows its hint in cyan, the script's hint colour, below the
# pointer. (The script keeps it up for 30 seconds, so a slow machine still sees it.)
cyan='r < 60 and g > 200 and b > 200'
xdotool mousemove $((x + 40)) $((y + 30))
sleep 0.2
xdotool mousemove $((x + 42)) $((y + 32))
hint=0
for _ in $(seq 1 20); do
    sleep 0.5
    import -window root "$out/hint.png"
    hint=$(SHOT=hint.png count_pixels $x $((y + 30)) 320 80 "$cyan")
    [ "$hint" -ge 200 ] && break
done
check "cyan pixels of the hint" "$hint" 200

# qvlc-inspect.exe --screenshot of a colour-keyed, half-transparent form writes the picture as the
# window shows it: the key colour's pixels transparent, the others as opaque as the blend value.
mkdir -p "$out/seethrough/res"
cp "$src/res/icon.ico" "$out/seethrough/res/"
cat > "$out/seethrough/seethrough.qvs" <<'QVS'
script seethrough;
$ITEMS {
    create form [Main];
    create label [L];
}
$OBJECTS {
    Main {
        property color.i=255;
        property transparent=yes;
        property transparentcolor=255;
        property alpha=128;
    }
    L {
        property title=solid;
        property color.i=65280;
    }
}
QVS
(cd "$out/seethrough" && wine "$winbin/qvlc-inspect.exe" --screenshot seethrough.png -run seethrough.qvs >/dev/null)
alpha_pixels() {  # ALPHA: pixels of the picture with that alpha
    convert "$out/seethrough/seethrough.png" -depth 8 txt:- | grep -cE "^[0-9]+,[0-9]+: \([0-9]+,[0-9]+,[0-9]+,$1\)" || true
}
check "see-through pixels of the key colour" "$(alpha_pixels 0)" 20000
check "half-opaque pixels of the label" "$(alpha_pixels 128)" 200

# A click on the icon opens the host menu (a popup window of the program); Down, Down and Enter
# choose "Stop script", which closes the window and ends the program.
xdotool mousemove $((x + w - 20)) $((y + h - 20))
sleep 0.5
xdotool click 1
menu=
for _ in $(seq 1 100); do
    menu=$(xdotool search --onlyvisible --classname cmpqvl12.exe 2>/dev/null | grep -v "^$window\$" | head -1 || true)
    [ -n "$menu" ] && break
    sleep 0.05
done
[ -n "$menu" ] || { echo "FAILED: no menu opened"; kill "$launcher" 2>/dev/null || true; exit 1; }
sleep 0.3
import -window root "$out/menu.png"
echo "menu window $menu"
xdotool key Down Down Return
rc=0
timeout 20 tail --pid="$launcher" -f /dev/null || { echo "FAILED: the program did not end"; kill "$launcher"; exit 1; }
wait "$launcher" || rc=$?
echo "cmpqvl12.exe exit code $rc"
[ "$rc" -eq 0 ]
