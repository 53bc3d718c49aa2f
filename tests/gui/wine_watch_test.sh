#!/usr/bin/env bash
# cmpqvl12.exe --watch under Wine: the Windows build hears of a save through the folder's change
# notifications and rebuilds the window: a saved title shows in a new window within seconds, a
# broken save keeps the window and shows the red banner across its top, the fix rebuilds it. Each
# rebuild puts the new window up painted and takes the one it replaces off the screen at once, and
# the program then closes as a window manager asks it to, with exit code 0. The same cycle in
# design mode: a save that finds the script broken on disk keeps the shown window, through an edit
# of the broken text too, and the save that finds it fixed rebuilds the window with it.
# Usage: wine_watch_test.sh WIN_BIN_DIR HOST_BIN_DIR OUT_DIR   (on $DISPLAY, else under a new xvfb-run)
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
winbin=$(cd "$1" && pwd) hostbin=$(cd "$2" && pwd) out=$3
rm -rf "$out" && mkdir -p "$out/w" "$out/d" && out=$(cd "$out" && pwd)
. "$(dirname "$0")/wine_prefix.sh"
fail() { echo "FAILED: $*"; kill -9 "$pid" 2>/dev/null || true; exit 1; }
script() {  # TITLE [BROKEN]
    cat > "$out/w/w.qvs.new" <<QVS
#PROJECT REF="w" VERSION="1.0"
script w;
\$ITEMS {
    create form [Main];
}
\$OBJECTS {
    Main {
        property title=$1;
        property width=336;
        property height=279;
        property color.i=16777215;${2:+
        property left=abc;}
    }
}
\$SHOWFORM;
QVS
    # Saved as editors save: a new file renamed over the old one.
    mv "$out/w/w.qvs.new" "$out/w/w.qvs"
}
# The window whose title is exactly TITLE (other than the window NOT), waited for up to 20 s.
window_named() {  # TITLE [NOT]
    local w=
    for _ in $(seq 1 400); do
        w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "${2:-none}" | head -1 || true)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.05
    done
    return 1
}
red_rows() {  # WINDOW: how many of the top 40 rows of the client area hold the banner's red
    import -window "$1" "$out/shot.png"
    convert "$out/shot.png" -crop 200x40+10+0 +repage -depth 8 txt:- |
        awk -F'[(),]' '/^[0-9]/ {if ($3 > 150 && $4 < 60 && $5 < 60) n++} END {print n + 0}'
}

# The white pixels of the client area's top 200x40 (the script's colour): the window is painted.
white_pixels() {  # WINDOW
    import -window "$1" "$out/shot.png" 2>/dev/null || { echo 0; return; }
    convert "$out/shot.png" -crop 200x40+10+0 +repage -depth 8 txt:- | grep -c '(255,255,255' || true
}
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
# A rebuild from OLD to a window titled NEW: it shows, painted, within a second of showing, and
# OLD is off the screen (destroyed or unmapped) by then. Sets $shown to the new window.
rebuilt() {  # OLD NEW
    shown=$(window_named "$2" "$1") || fail "no new window titled '$2'"
    local seen=$(date +%s%N) state= white=0
    while true; do
        state=$(xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}' || true)
        [ "$state" = IsViewable ] && [ "$(ms_since "$seen")" -lt 1000 ] || break
        sleep 0.02
    done
    echo "replaced window ${state:-destroyed} $(ms_since "$seen") ms after '$2' showed"
    [ "$state" != IsViewable ] || fail "the replaced window is still on the screen a second after '$2' showed"
    while true; do
        white=$(white_pixels "$shown")
        [ "$white" -le 6000 ] && [ "$(ms_since "$seen")" -lt 1000 ] || break
        sleep 0.02
    done
    echo "'$2' painted $(ms_since "$seen") ms after it showed ($white white pixels)"
    [ "$white" -gt 6000 ] || fail "'$2' was not painted a second after it showed"
}

script first
(cd "$out/w" && exec wine "$winbin/cmpqvl12.exe" --watch w.qvs >/dev/null 2>"$out/err.txt") &
pid=$!
first=$(window_named first) || fail "no window"
echo "window 'first': $first"
sleep 1
start=$(date +%s%N)
script second
rebuilt "$first" second
echo "'second' $(ms_since "$start") ms after the save"
second=$shown
sleep 0.5
[ "$(red_rows "$second")" -eq 0 ] || fail "a banner on a good load"
script second broken
banner=0
for _ in $(seq 1 100); do
    banner=$(red_rows "$second")
    [ "$banner" -gt 500 ] && break
    sleep 0.1
done
echo "banner pixels after a broken save: $banner"
[ "$banner" -gt 500 ] || fail "no banner after a broken save"
script third
rebuilt "$second" third
third=$shown
[ "$(red_rows "$third")" -eq 0 ] || fail "the banner outlived the fix"
# A good save right after the fix rebuilds once more.
script fourth
rebuilt "$third" fourth
fourth=$shown

# Closed as a window manager closes it: the program ends by itself with exit code 0.
start=$(date +%s%N)
"$hostbin/qvlc-xwin" close "$fourth"
timeout 20 tail --pid="$pid" -f /dev/null || fail "the program did not end within 20 s of the close"
rc=0
wait "$pid" || rc=$?
echo "cmpqvl12.exe ended $(ms_since "$start") ms after the close, exit code $rc"
[ "$rc" -eq 0 ] || { cat "$out/err.txt"; fail "exit code $rc"; }

# Design mode. Keys go to the window given the keyboard (no window manager gives it).
design_script() {  # LEFT of the label
    cat > "$out/d/d.qvs.new" <<QVS
script d;
\$ITEMS {
    create form [Main];
    create label [Greeting];
}
\$OBJECTS {
    Main {
        property title=Design me;
        property width=336;
        property height=279;
        property color.i=16777215;
    }
    Greeting {
        property title=Hello there;
        property left=$1;
        property top=20;
        property color.i=65535;
    }
}
QVS
    mv "$out/d/d.qvs.new" "$out/d/d.qvs"
}
keys() {  # WINDOW KEY...
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.3
    xdotool key "${@:2}"
    sleep 1.5
}
yellow() {  # WINDOW X: the label's yellow pixels at X, 20 of the client area
    import -window "$1" "$out/shot.png"
    convert "$out/shot.png" -crop "25x12+$2+20" +repage -depth 8 txt:- | grep -c '(255,255,0)' || true
}
design_script 20
(cd "$out/d" && exec wine "$winbin/cmpqvl12.exe" --design d.qvs >/dev/null 2>"$out/design-err.txt") &
pid=$!
shown=$(window_named "Design me") || fail "no design window"
sleep 1
keys "$shown" Tab Tab Right  # Greeting nudged: not saved yet
rebuilt "$shown" "Design me"
design_script abc
keys "$shown" ctrl+s
[ "$(window_named "Design me" || true)" = "$shown" ] || fail "a save that read the broken script again did not keep the window"
keys "$shown" Right
[ "$(window_named "Design me" || true)" = "$shown" ] || fail "an edit of the broken script did not keep the window"
echo "design mode: the broken script keeps the window"
design_script 60
keys "$shown" ctrl+s
rebuilt "$shown" "Design me"
moved=$(yellow "$shown" 60) old=$(yellow "$shown" 21)
echo "the fixed script's label: $moved yellow pixels at its place, $old at the old one"
[ "$moved" -gt 100 ] && [ "$old" -eq 0 ] || fail "the rebuilt design window does not show the fixed script"
"$hostbin/qvlc-xwin" close "$shown"
timeout 20 tail --pid="$pid" -f /dev/null || fail "design mode did not end within 20 s of the close"
rc=0
wait "$pid" || rc=$?
echo "design mode ended, exit code $rc"
[ "$rc" -eq 0 ] || { cat "$out/design-err.txt"; fail "design mode's exit code $rc"; }
