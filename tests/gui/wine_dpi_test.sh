#!/usr/bin/env bash
# The Windows build at 192 DPI under Wine (the LogPixels registry value): script units are 96-DPI
# units, so the window's client area is twice the size the report gives it (what the frame at that
# DPI leaves of the script's outer size; wine_frame_test.sh checks the outer sizes) and a label's
# letters are twice as high, drawn at the real resolution (not the 96-DPI picture stretched). The same script runs at
# 96 DPI first for the comparison. Then a window opened at 192 DPI is told it moved to a screen of
# 96 DPI (WM_DPICHANGED, sent by dpi_change.exe) and shows all of its auto-sized label's letters.
# The registry value is put back at the end.
# Usage: wine_dpi_test.sh WIN_BIN_DIR HOST_BIN_DIR SOURCE_DIR OUT_DIR   (on $DISPLAY, else under a new xvfb-run)
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
winbin=$(cd "$1" && pwd) hostbin=$(cd "$2" && pwd) src=$(cd "$3" && pwd) out=$4
mkdir -p "$out" && out=$(cd "$out" && pwd)
. "$src/tests/gui/wine_prefix.sh"
key='HKCU\Control Panel\Desktop'
before=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '/LogPixels/ {print $NF}' || true)
restore() {
    if [ -n "$before" ]; then wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null 2>&1
    else wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true; fi
}
trap 'restore; stop_own_wineserver' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# Shows SCRIPT of FOLDER at the prefix's DPI, tells its window that it moved to a screen of DPI
# when one is given (dpi_change.exe finds it by its caption TITLE), and leaves the client area's
# size in $w $h and its picture in $out/PNG.
shoot() {  # FOLDER SCRIPT TITLE PNG [DPI]
    local idfile=$out/window.id window ms x y
    rm -f "$idfile"
    (cd "$1" && "$hostbin/qvlc-xwin" launch --timeout 120000 --idfile "$idfile" -- \
        wine "$winbin/cmpqvl12.exe" -run "$2" >/dev/null 2>&1) &
    for _ in $(seq 1 2400); do [ -s "$idfile" ] && break; sleep 0.05; done
    [ -s "$idfile" ] || fail "no window of $2"
    read -r window ms < "$idfile"
    sleep 1
    if [ -n "${5:-}" ]; then
        wine "$winbin/dpi_change.exe" "$3" "$5" || fail "the window was not told of $5 DPI"
        sleep 1
    fi
    read -r x y w h < <(xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
             END {print x, y, w, h}')
    import -window root -crop "${w}x${h}+$x+$y" +repage "$out/$4"
    "$hostbin/qvlc-xwin" close "$window"
    wait
}
# Runs the DPI script at a DPI; leaves the client area's size in $w $h, the report's in $cw $ch and
# the picture in dpiDPI.png.
run_at() {  # DPI
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    shoot "$src" tests/gui/winedpi.qvs winedpi "dpi$1.png"
    read -r cw ch < <(cd "$src" && wine "$winbin/qvlc-inspect.exe" -run tests/gui/winedpi.qvs 2>/dev/null |
        python3 -c 'import json, sys; w = json.load(sys.stdin)["window"]; print(w["client_width"], w["client_height"])')
    echo "$1 DPI: client area ${w}x$h, the report's ${cw}x$ch units"
}
# Whether a length in pixels is a length in units at a scale (a pixel of the frame rounded in units).
scaled() {  # PIXELS UNITS SCALE
    [ $(($1 - $2 * $3)) -le $(($3 - 1)) ] && [ $(($2 * $3 - $1)) -le $(($3 - 1)) ]
}
# The rows and columns of a picture's dark pixels: "TOP BOTTOM LEFT RIGHT" of the label's letters
# (in the top half, left of the icon panel).
letters() {  # PNG
    convert "$1" -depth 8 txt:- | python3 -c '
import re, sys
rows, cols = [], []
for line in sys.stdin:
    m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
    if m:
        x, y, r, g, b = map(int, m.groups())
        if r + g + b < 200:
            rows.append(y); cols.append(x)
print(min(rows), max(rows), min(cols), max(cols))'
}

run_at 96
scaled "$w" "$cw" 1 && scaled "$h" "$ch" 1 || fail "at 96 DPI the client area is ${w}x$h, not the report's ${cw}x$ch"
run_at 192
scaled "$w" "$cw" 2 && scaled "$h" "$ch" 2 || fail "at 192 DPI the client area is ${w}x$h, not twice the report's ${cw}x$ch"
read -r t1 b1 l1 r1 < <(letters "$out/dpi96.png")
read -r t2 b2 l2 r2 < <(letters "$out/dpi192.png")
echo "letters at 96 DPI: rows $t1-$b1, columns $l1-$r1; at 192 DPI: rows $t2-$b2, columns $l2-$r2"
python3 - "$t1" "$b1" "$l1" "$r1" "$t2" "$b2" "$l2" "$r2" <<'PY' || fail "the letters are not twice as large"
import sys
t1, b1, l1, r1, t2, b2, l2, r2 = map(int, sys.argv[1:])
height = (b2 - t2 + 1) / (b1 - t1 + 1)
width = (r2 - l2 + 1) / (r1 - l1 + 1)
print("height ratio %.2f, width ratio %.2f, top %d -> %d" % (height, width, t1, t2))
sys.exit(0 if 1.8 <= height <= 2.25 and 1.8 <= width <= 2.25 and abs(t2 - 2 * t1) <= 4 else 1)
PY
# Sharp: the 192-DPI letters are drawn anew, not the 96-DPI ones with each pixel doubled.
# Compared in the label's part of the window (the icon panel is another image at each DPI).
convert "$out/dpi96.png" -crop 160x50+0+0 +repage -filter point -resize 200% "$out/dpi96x2.png"
convert "$out/dpi192.png" -crop 320x100+0+0 +repage "$out/dpi192label.png"
differ=$(compare -metric AE -fuzz 25% "$out/dpi96x2.png" "$out/dpi192label.png" null: 2>&1 || true)
echo "pixels that differ from the doubled 96-DPI picture: $differ"
[ "${differ%%.*}" -ge 300 ] || fail "the 192-DPI picture is the 96-DPI one stretched"
echo "192 DPI: twice the size, letters drawn at the real resolution"

# A label sized by its text is measured again when the window moves to another DPI: Tahoma's
# letters are relatively wider at 96 DPI than at 192, so the size measured at 192 would cut the
# last ones off at 96. After the move the label's face holds as many letters as in a window opened
# at 96 DPI, the last of them inside the face.
cat > "$out/relabel.qvs" <<'QVS'
script relabel;
$ITEMS {
    create form [Main];
    create label [Wide];
}
$OBJECTS {
    Main {
        property title=relabel;
        property left=20;
        property top=20;
        property width=600;
        property height=150;
        property color.i=16777215;
    }
    Wide {
        property title=hhhhhhhhhhhhhhhhhhhhhhhhhhhhhh;
        property left=10;
        property top=10;
        property color.i=65535;
        property font.size=10;
        property font.color.i=0;
    }
}
$SHOWFORM;
QVS
mkdir -p "$out/res" && cp "$src/res/icon.ico" "$out/res/"
# The label's yellow face and its letters in it: "FACE_RIGHT RUNS LAST_DARK_COLUMN", the runs being
# the groups of neighbouring columns with dark pixels (the strokes of the letters).
label_letters() {  # PNG
    convert "$out/$1" -depth 8 txt:- | python3 -c '
import re, sys
face, dark = [], set()
for line in sys.stdin:
    m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
    if m:
        x, y, r, g, b = map(int, m.groups())
        if r > 200 and g > 200 and b < 60:
            face.append((x, y))
        elif r + g + b < 200:
            dark.add((x, y))
left, right = min(x for x, _ in face), max(x for x, _ in face)
top, bottom = min(y for _, y in face), max(y for _, y in face)
columns = sorted({x for x, y in dark if left <= x <= right + 1 and top <= y <= bottom})
runs = sum(1 for i, x in enumerate(columns) if i == 0 or columns[i - 1] != x - 1)
print(right, runs, columns[-1] if columns else -1)'
}
shoot "$out" relabel.qvs relabel moved.png 96
wine reg add "$key" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
shoot "$out" relabel.qvs relabel fresh.png
read -r mright mruns mlast < <(label_letters moved.png)
read -r fright fruns flast < <(label_letters fresh.png)
echo "moved to 96 DPI: face to column $mright, $mruns strokes, the last at $mlast; opened at 96 DPI: $fruns strokes"
[ "$mruns" -eq "$fruns" ] || fail "the moved window shows $mruns strokes of its label, one opened at 96 DPI $fruns"
[ "$mlast" -lt "$mright" ] || fail "the label's last letter reaches the face's edge (cut off)"
echo "an auto-sized label shows its whole text after the move to another DPI"
