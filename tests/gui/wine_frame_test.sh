#!/usr/bin/env bash
# The Windows build's window sizes under Wine, read from the real windows on an X server: a form's
# width and height are its outer size, frame included (360 x 200 at 96 DPI, 720 x 400 at 192 DPI,
# the prefix's LogPixels), and its client area is what the frame of its border style leaves, as
# qvlc-inspect.exe's report says (client_width, client_height, in 96-DPI units). Each border style
# is a row. Three ways of seeing the window:
# - Wine drawing the frames itself (the X11 driver's Managed=N, no window manager): the X window is
#   the whole window, and the client area is the form's red inside the frame;
# - Wine's default managed mode without a window manager: the X window is the client area (of a
#   tool window, which Wine leaves to itself, the outer window again);
# - under openbox: the X window is the client area again, the frame is openbox's around it
#   (_NET_FRAME_EXTENTS), so only the client size compares with the script's numbers.
# The registry values are put back at the end.
# Usage: wine_frame_test.sh WIN_BIN_DIR HOST_BIN_DIR SOURCE_DIR OUT_DIR   (on $DISPLAY, else under a new xvfb-run)
#   HOST_BIN_DIR, as the other Wine tests take it, is not used: the windows are found by their captions.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
winbin=$(cd "$1" && pwd) src=$(cd "$3" && pwd) out=$4
mkdir -p "$out/res" && out=$(cd "$out" && pwd)
. "$src/tests/gui/wine_prefix.sh"
cp "$src/res/icon.ico" "$out/res/"
fail() { echo "FAILED: $*"; exit 1; }

# Registry values this test sets, with what they were before.
desktop='HKCU\Control Panel\Desktop' x11='HKCU\Software\Wine\X11 Driver'
saved() {  # KEY NAME
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n {print $2 "|" $NF}' || true
}
dpi_before=$(saved "$desktop" LogPixels) managed_before=$(saved "$x11" Managed)
put_back() {  # KEY NAME SAVED
    if [ -n "$3" ]; then wine reg add "$1" /v "$2" /t "${3%%|*}" /d "${3#*|}" /f >/dev/null 2>&1
    else wine reg delete "$1" /v "$2" /f >/dev/null 2>&1 || true; fi
}
program=
openbox_pid=
finish() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true
    put_back "$desktop" LogPixels "$dpi_before"
    put_back "$x11" Managed "$managed_before"
    stop_own_wineserver
}
trap finish EXIT

# The case's script: a red 360 x 200 form of a border style, captioned TITLE.
write_script() {  # STYLE TITLE
    cat > "$out/frame.qvs" <<QVS
script frame;
\$ITEMS {
    create form [Main];
}
\$OBJECTS {
    Main {
        property title=$2;
        property left=40;
        property top=50;
        property width=360;
        property height=200;
        property type=$1;
        property color.i=255;
    }
}
\$SHOWFORM;
QVS
}

# Starts cmpqvl12.exe on the script and leaves the id of the X window named TITLE in $window.
show() {  # TITLE
    (cd "$out" && exec wine "$winbin/cmpqvl12.exe" -run frame.qvs >/dev/null 2>&1) &
    program=$!
    window=
    for _ in $(seq 1 600); do
        window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window \"$1\""
    sleep 0.7  # the first frame painted
}
close_program() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=
    sleep 0.3
}
# The X window's size and place: "WIDTH HEIGHT X Y".
geometry() {  # WINDOW
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h, x, y}'
}
# The size of the form's red area inside a rectangle of the screen (a black edge is added so that
# an area reaching the edges is still found): "WIDTH HEIGHT".
red_area() {  # W H X Y
    import -window root -crop "$1x$2+$3+$4" +repage "$out/shot.png"
    convert "$out/shot.png" -fuzz 10% -fill black +opaque red -fill white -opaque red -bordercolor black -border 1 -trim -format '%w %h\n' info:
}
near() { [ $(( $1 - $2 )) -le "$3" ] && [ $(( $2 - $1 )) -le "$3" ]; }

# style in the script, style in the report, whether the style has a frame, what the X window is
# in Wine's managed mode (the client area of a window the window manager frames, else the outer window)
rows=(
    "sizeable bsSizeable framed client"
    "single bsSingle framed client"
    "dialog bsDialog framed client"
    "toolwindow bsToolWindow framed outer"
    "sizetoolwin bsSizeToolWin framed outer"
    "none bsNone bare outer"
)
for dpi in 96 192; do
    scale=$((dpi / 96))
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    for row in "${rows[@]}"; do
        read -r style name framed managed <<< "$row"
        title="frame-$style-$dpi"
        write_script "$style" "$title"
        read -r rname rw rh cw ch < <(cd "$out" && wine "$winbin/qvlc-inspect.exe" -run frame.qvs 2>/dev/null |
            python3 -c 'import json, sys; w = json.load(sys.stdin)["window"]
print(w["border_style"], w["width"], w["height"], w["client_width"], w["client_height"])')
        [ "$rname" = "$name" ] || fail "$title: the report's border style is $rname"
        [ "$rw" -eq 360 ] && [ "$rh" -eq 200 ] || fail "$title: the report's size is ${rw}x$rh"
        if [ "$framed" = framed ]; then
            [ "$cw" -lt 360 ] && [ "$ch" -lt 200 ] || fail "$title: the report's client area ${cw}x$ch leaves no frame"
        else
            [ "$cw" -eq 360 ] && [ "$ch" -eq 200 ] || fail "$title: a window without a frame has a client area of ${cw}x$ch"
        fi
        # Wine's own frame: the X window is the outer window.
        wine reg add "$x11" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
        show "$title"
        read -r ow oh ox oy < <(geometry "$window")
        read -r redw redh < <(red_area "$ow" "$oh" "$ox" "$oy")
        close_program
        echo "$title: outer ${ow}x$oh, client ${redw}x$redh; the report: ${cw}x$ch units"
        [ "$ow" -eq $((360 * scale)) ] && [ "$oh" -eq $((200 * scale)) ] ||
            fail "$title: the outer window is ${ow}x$oh, not $((360 * scale))x$((200 * scale))"
        near "$redw" $((cw * scale)) $((scale - 1)) && near "$redh" $((ch * scale)) $((scale - 1)) ||
            fail "$title: the client area is ${redw}x$redh, the report says ${cw}x$ch units"
        # Wine's managed mode, no window manager: the X window is the client area, or the outer
        # window of one the window manager would not frame.
        wine reg delete "$x11" /v Managed /f >/dev/null 2>&1 || true
        show "$title"
        read -r mw mh _ _ < <(geometry "$window")
        close_program
        if [ "$managed" = client ]; then want="$redw $redh"; else want="$ow $oh"; fi
        [ "$mw $mh" = "$want" ] || fail "$title: managed, the X window is ${mw}x$mh, not the $managed area's ${want/ /x}"
    done
done

# Under openbox (96 DPI): the window manager's frame is around the client area, which keeps what
# the report says.
wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
openbox >/dev/null 2>&1 &
openbox_pid=$!
sleep 1
for row in "${rows[@]}"; do
    read -r style name framed managed <<< "$row"
    [ "$managed" = client ] || continue
    title="frame-$style-openbox"
    write_script "$style" "$title"
    read -r cw ch < <(cd "$out" && wine "$winbin/qvlc-inspect.exe" -run frame.qvs 2>/dev/null |
        python3 -c 'import json, sys; w = json.load(sys.stdin)["window"]; print(w["client_width"], w["client_height"])')
    show "$title"
    read -r mw mh _ _ < <(geometry "$window")
    extents=
    for _ in $(seq 1 20); do  # the frame comes a moment after the map
        extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9].*' || true)
        [ -n "$extents" ] && break
        sleep 0.1
    done
    close_program
    echo "$title: client ${mw}x$mh, openbox's frame (left, right, top, bottom) $extents; the report: ${cw}x$ch"
    [ -n "$extents" ] || fail "$title: openbox drew no frame"
    [ "$mw" -eq "$cw" ] && [ "$mh" -eq "$ch" ] || fail "$title: under openbox the client area is ${mw}x$mh"
done
echo "outer sizes as the script asks, client areas as the report says"
