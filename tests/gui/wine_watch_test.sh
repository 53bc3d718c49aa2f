#!/usr/bin/env bash
# cmpqvl12.exe --watch under Wine: the Windows build hears of a save through the folder's change
# notifications and rebuilds the window: a saved title shows in a new window within seconds, a
# broken save keeps the window and shows the red banner across its top, the fix rebuilds it.
# Usage: wine_watch_test.sh WIN_BIN_DIR HOST_BIN_DIR OUT_DIR   (on $DISPLAY, else under a new xvfb-run)
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"; fi
winbin=$(cd "$1" && pwd) hostbin=$(cd "$2" && pwd) out=$3
rm -rf "$out" && mkdir -p "$out/w" && out=$(cd "$out" && pwd)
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
# The window whose title is exactly TITLE, waited for up to 20 s.
window_named() {
    local w=
    for _ in $(seq 1 400); do
        w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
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

script first
(cd "$out/w" && exec wine "$winbin/cmpqvl12.exe" --watch w.qvs >/dev/null 2>&1) &
pid=$!
first=$(window_named first) || fail "no window"
echo "window 'first': $first"
sleep 1
start=$(date +%s%N)
script second
second=$(window_named second) || fail "the saved title did not show"
echo "window 'second' $(( ($(date +%s%N) - start) / 1000000 )) ms after the save"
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
third=$(window_named third) || fail "the fixed script did not rebuild the window"
echo "rebuilt after the fix"
# FIXME: after a broken save and its fix the program hangs (the reload's replaced session, deleted
# at app/Watch.cpp's "session_ = std::move(...)", deletes a form whose DestroyWindow never
# returns; the Windows build before the folder watch did the same), so the program is ended here
# rather than closed.
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
