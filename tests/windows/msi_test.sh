#!/usr/bin/env bash
# The installer under Wine: dist/qvlc-VERSION-x64.msi installs silently per machine into
# Program Files\QVLC with the samples, the guide and the icon, a Start-menu entry for the tour and
# the .qvs association; the installed cmpqvl12.exe opens a .qvs through the association; an
# installer of a higher version (the same files, the patch number one up) replaces it in place;
# the uninstall removes every file, folder and key.
# Usage: msi_test.sh SOURCE_DIR WIN_BUILD_DIR HOST_BIN_DIR OUT_DIR   (on $DISPLAY, in $WINEPREFIX)
#   WIN_BUILD_DIR is the cross build scripts/build-windows.sh made (its dist/ stage and files.wxs);
#   HOST_BIN_DIR holds the Linux build's qvlc-xwin.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
src=$(cd "$1" && pwd) winbuild=$(cd "$2" && pwd) hostbin=$(cd "$3" && pwd) out=$4
mkdir -p "$out" && out=$(cd "$out" && pwd)
. "$src/tests/gui/wine_prefix.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$winbuild/CMakeCache.txt")
msi=$src/dist/qvlc-$version-x64.msi
[ -f "$msi" ] || { echo "FAILED: no $msi (scripts/build-windows.sh makes it)"; exit 1; }
fail() { echo "FAILED: $*"; exit 1; }
installed="$WINEPREFIX/drive_c/Program Files/QVLC"
# A registry value's data as reg.exe prints it ("" when the key or value is missing).
reg_value() {  # KEY [VALUE]
    local args=(/ve)
    [ -n "${2:-}" ] && args=(/v "$2")
    wine reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].*REG_[A-Z_]* *//p' | head -1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# The uninstall entries of installed products named QVLC, one "VERSION" a line.
qvlc_products() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
        awk '/^HKEY/ {name=""; ver=""} /DisplayName .*REG_SZ +QVLC$/ {name=1} /DisplayVersion/ {ver=$NF}
             name && ver {print ver; name=""; ver=""}'
}
shortcut() { find "$WINEPREFIX/drive_c" -name 'QVLC tour.lnk' 2>/dev/null | head -1; }

# A leftover of an earlier, interrupted run goes first.
wine msiexec /x "$(winepath -w "$msi")" /qn >/dev/null 2>&1 || true

echo "== install $(basename "$msi")"
wine msiexec /i "$(winepath -w "$msi")" /qn || fail "msiexec /i exit code $?"
for f in cmpqvl12.exe qvlc-inspect.exe res/icon.ico samples/dev.qvs samples/devparts.qvs samples/notes.txt docs/language.md; do
    [ -f "$installed/$f" ] || fail "not installed: $f"
    echo "installed: $f"
done
[ "$(qvlc_products)" = "$version.0" ] || [ "$(qvlc_products)" = "$version" ] || fail "uninstall entry: '$(qvlc_products)'"
[ -n "$(shortcut)" ] || fail "no Start-menu entry"
echo "Start-menu entry: $(shortcut)"

echo "== the association"
exe='C:\Program Files\QVLC\cmpqvl12.exe'
checks=(
    'HKCR\.qvs||QVLC.Script'
    'HKCR\QVLC.Script\DefaultIcon||"'"$exe"'",0'
    'HKCR\QVLC.Script\shell||open'
    'HKCR\QVLC.Script\shell\open\command||"'"$exe"'" -run "%1"'
)
for row in "${checks[@]}"; do
    key=${row%%||*} want=${row#*||}
    got=$(reg_value "$key")
    [ "$got" = "$want" ] || fail "$key is '$got', not '$want'"
    echo "$key = $got"
done
edit=$(reg_value 'HKCR\QVLC.Script\shell\edit\command')
case $edit in *notepad.exe\"\ \"%1\") echo "edit verb: $edit" ;; *) fail "edit verb: '$edit'" ;; esac

# The script sets a title no other window has; the window's process is the installed program,
# started by the shell with the script's path.
mkdir -p "$out/assoc"
cat > "$out/assoc/assoc.qvs" <<'QVS'
#PROJECT REF="assoc" VERSION="1.0"
script assoc;
$VAR {
    wintitle="QvlcAssocOk";
}
$ITEMS {
    create form [Main];
}
$OBJECTS {
    Main {
        property title=$wintitle;
    }
}
$SHOWFORM;
QVS
wine start /unix "$out/assoc/assoc.qvs" &
window=
for _ in $(seq 1 600); do
    window=$(xdotool search --name '^QvlcAssocOk$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window of the script opened through the association"
pid=$(xprop -id "$window" _NET_WM_PID | awk '{print $NF}')
cmdline=$(tr '\0' ' ' < "/proc/$pid/cmdline")
echo "window $window of: $cmdline"
case $cmdline in *'Program Files\QVLC\cmpqvl12.exe'*'-run'*'assoc.qvs'*) ;; *) fail "not the installed program with the script" ;; esac
"$hostbin/qvlc-xwin" close "$window"
timeout 20 tail --pid="$pid" -f /dev/null || fail "the program did not end"
wait || true

echo "== upgrade to a higher version"
IFS=. read -r major minor patch _ <<<"$version.0.0"
newer=$major.$minor.$((patch + 1))
# wixl takes the files' paths relative to the working folder.
(cd "$src" && wixl -a x64 -D Version="$newer" -D Stage="$(realpath --relative-to="$src" "$winbuild")/dist/qvlc" -D Win64=yes \
    -o "$out/qvlc-$newer-x64.msi" packaging/windows/qvlc.wxs "$winbuild/dist/files.wxs")
wine msiexec /i "$(winepath -w "$out/qvlc-$newer-x64.msi")" /qn || fail "msiexec /i of $newer exit code $?"
[ "$(qvlc_products)" = "$newer" ] || fail "after the upgrade, the products are '$(qvlc_products)'"
[ -f "$installed/cmpqvl12.exe" ] && [ -f "$installed/samples/dev.qvs" ] || fail "files gone after the upgrade"
echo "one product, version $newer"

echo "== uninstall"
wine msiexec /x "$(winepath -w "$out/qvlc-$newer-x64.msi")" /qn || fail "msiexec /x exit code $?"
[ ! -e "$installed" ] || { find "$installed"; fail "left in Program Files"; }
for key in 'HKCR\.qvs' 'HKCR\QVLC.Script' 'HKLM\Software\QVLC' 'HKLM\Software\Classes\QVLC.Script'; do
    ! key_exists "$key" || fail "key left: $key"
done
[ -z "$(qvlc_products)" ] || fail "uninstall entry left"
[ -z "$(shortcut)" ] || fail "Start-menu entry left: $(shortcut)"
echo "every file, key and entry removed"
