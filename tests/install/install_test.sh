#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would, from a folder
# without res/: the inspect tool and the language server on an installed sample, the program's window (from the
# command line and through the desktop entry on a .qvs file), the file type and its default
# application, the manual pages and the bash completion. Then builds the Debian package and
# checks its contents, its dependencies and lintian.
# Usage: install_test.sh BUILD_DIR   (run under xvfb-run)
set -euo pipefail
build=$(cd "$1" && pwd)
tests=$(cd "$(dirname "$0")/.." && pwd)
xwin=$build/bin/qvlc-xwin
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
step() { echo "--- $*"; }

prefix=$tmp/prefix
work=$tmp/work
mkdir -p "$work"
# Nothing of the user's desktop may answer for the temporary prefix.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_CONFIG_DIRS=$tmp/etc XDG_DATA_DIRS=$prefix/share
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

step "install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/cmpqvl12 bin/qvlc-inspect bin/qvlc-lsp share/qvlc/res/icon.ico share/qvlc/samples/dev.qvs \
         share/qvlc/samples/devparts.qvs share/doc/qvlc/language.md share/doc/qvlc/copyright \
         share/doc/qvlc/changelog.gz share/applications/qvlc.desktop share/mime/packages/qvlc.xml \
         share/man/man1/cmpqvl12.1.gz share/man/man1/qvlc-inspect.1.gz share/man/man1/qvlc-lsp.1.gz \
         share/bash-completion/completions/cmpqvl12 share/bash-completion/completions/qvlc-inspect \
         share/vim/vimfiles/syntax/qvs.vim share/vim/vimfiles/ftdetect/qvs.vim share/nvim/site/syntax/qvs.vim \
         share/nvim/site/ftdetect/qvs.vim share/org.kde.syntax-highlighting/syntax/quorvel.xml; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48; do
    png=$prefix/share/icons/hicolor/${size}x$size/apps/qvlc.png
    [ "$(identify -format '%m %w %h' "$png")" = "PNG $size $size" ] || fail "hicolor icon $size is not a $size pixel PNG"
done

# The report of a run, as key=value lines of what the test looks at.
summary() {
    python3 -c 'import json, sys
r = json.load(sys.stdin)
print("exit_code=%s" % r["exit_code"])
print("error=%s" % r["error"])
print("path=%s" % r["script"]["path"])
print("caption=%s" % (r["window"] or {}).get("caption"))'
}

cd "$work"
[ ! -e res ] || fail "the working folder holds res/"
step "installed qvlc-inspect on an installed sample, from a folder without res/"
set +e
out=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/qvlc-inspect" -run "$prefix/share/qvlc/samples/colors.qvs")
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "qvlc-inspect exit code $rc: $out"
report=$(summary <<<"$out")
echo "$report"
grep -qx "exit_code=0" <<<"$report" || fail "report exit code"
grep -qx "error=None" <<<"$report" || fail "report error"
grep -qx "caption=colors" <<<"$report" || fail "report caption"

step "installed qvlc-inspect with no arguments runs the installed tour"
out=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/qvlc-inspect")
report=$(summary <<<"$out")
grep -qxF "path=$prefix/share/qvlc/samples/dev.qvs" <<<"$report" || fail "default script: $report"

step "every installed sample runs from a temporary folder, and lint has nothing to say"
# A memo's "file" line counts from the working folder, then from beside the script: notes.qvs
# finds notes.txt beside it from any folder.
for sample in "$prefix"/share/qvlc/samples/*.qvs; do
    # Include files (devparts.qvs) declare their main script's namespace and run with it.
    grep -qi "^script $(basename "$sample" .qvs);" "$sample" || continue
    out=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/qvlc-inspect" -run "$sample") || fail "run of $sample: $out"
    report=$(summary <<<"$out")
    grep -qx "error=None" <<<"$report" || fail "$sample: $report"
    QT_QPA_PLATFORM=offscreen "$prefix/bin/qvlc-inspect" --lint -run "$sample" || fail "lint of $sample"
done
first=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/qvlc-inspect" -run notes.qvs | python3 -c 'import json, sys
r = json.load(sys.stdin)
print([c for c in r["window"]["controls"] if c["name"] == "infomemo"][0]["lines"][0])')
[ "$first" = "QVLC notes" ] || fail "notes.qvs shows \"$first\", not its notes.txt"

step "installed qvlc-lsp on an installed sample, from a folder without res/"
# The server finds the icon in the data folder and reports nothing for the sample.
PYTHONPATH=$tests/lsp python3 - "$prefix/bin/qvlc-lsp" "$work" \
    "$prefix/share/qvlc/samples/colors.qvs" <<'PY' || fail "qvlc-lsp on an installed sample"
import sys
from lsp_client import Client, uri_of
server, work, sample = sys.argv[1:]
client = Client(server, work)
assert client.result("initialize", {"capabilities": {}})["capabilities"]["hoverProvider"]
client.notify("textDocument/didOpen", {"textDocument": {"uri": uri_of(sample), "languageId": "qvs", "version": 1,
                                                        "text": open(sample).read()}})
diagnostics = client.diagnostics(uri_of(sample))
assert diagnostics == [], diagnostics
assert client.result("shutdown") is None
client.notify("exit")
assert client.finish() == 0
PY

# Waits for a window whose name starts with $1 (xdotool polls; the launch below does not
# start the program itself, so qvlc-xwin cannot wait for its map). Prints its id.
wait_window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1" | head -n1) || true
    [ -n "$id" ] || fail "no window named \"$1...\" was mapped"
    echo "$id"
}

step "installed cmpqvl12 with no arguments maps the tour's window"
idfile=$tmp/window.id
"$xwin" launch --timeout 20000 --idfile "$idfile" -- "$prefix/bin/cmpqvl12" &
launcher=$!
pids+=("$launcher")
for _ in $(seq 1 400); do [ -s "$idfile" ] && break; sleep 0.05; done
[ -s "$idfile" ] || fail "no window appeared"
read -r window ms <"$idfile"
name=$(xdotool getwindowname "$window")
echo "window $window mapped after $ms ms: $name"
[[ $name == "QVLC tour - started "* ]] || fail "the window shows \"$name\""
"$xwin" close "$window"
set +e
wait "$launcher"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "cmpqvl12 exit code $rc"

step "desktop entry"
desktop-file-validate "$prefix/share/applications/qvlc.desktop" || fail "desktop-file-validate"
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
default=$(xdg-mime query default text/x-qvs)
echo "xdg-mime default for text/x-qvs: $default"
[ "$default" = "qvlc.desktop" ] || fail "xdg-mime names \"$default\""
grep -qxF "text/x-qvs text/plain" "$prefix/share/mime/subclasses" || fail "text/x-qvs is no sub-class of text/plain"

# A script in a folder whose name holds a blank, as a file manager hands it over.
mkdir -p "$work/my scripts"
cp "$prefix/share/qvlc/samples/colors.qvs" "$work/my scripts/"
type=$(gio info -a standard::content-type "$work/my scripts/colors.qvs" | sed -n 's/.*standard::content-type: //p')
echo "content type of a .qvs file: $type"
[ "$type" = "text/x-qvs" ] || fail "a .qvs file is \"$type\""

step "the desktop entry opens a .qvs file in a window"
PATH=$prefix/bin:$PATH gio launch "$prefix/share/applications/qvlc.desktop" "$work/my scripts/colors.qvs"
window=$(wait_window colors)
pid=$(xdotool getwindowpid "$window")
pids+=("$pid")
"$xwin" close "$window"
timeout 10 tail --pid="$pid" -f /dev/null || fail "the window opened through the desktop entry did not close"

step "a script opened through the desktop entry finds the files beside it"
# The memo's file counts from the script's folder, as a file manager opens it from anywhere.
cp "$prefix/share/qvlc/samples/notes.qvs" "$prefix/share/qvlc/samples/notes.txt" "$work/my scripts/"
(cd "$HOME" 2>/dev/null || cd /; PATH=$prefix/bin:$PATH gio launch "$prefix/share/applications/qvlc.desktop" \
    "$work/my scripts/notes.qvs")
window=$(wait_window "QVLC notes")
pid=$(xdotool getwindowpid "$window")
pids+=("$pid")
[ "$(readlink "/proc/$pid/cwd")" = "$work/my scripts" ] || fail "the script runs in $(readlink "/proc/$pid/cwd")"
"$xwin" close "$window"
timeout 10 tail --pid="$pid" -f /dev/null || fail "notes.qvs opened through the desktop entry did not close"

step "editor support"
# Kate and the other KSyntaxHighlighting editors read the installed definition (XDG_DATA_DIRS
# names the prefix).
kate-syntax-highlighter --list | grep -qx "Quorvel" || fail "KSyntaxHighlighting does not list the installed Quorvel"
# Neovim finds its files through XDG_DATA_DIRS (the prefix here, /usr/share for the package);
# Vim reads them from PREFIX/share/vim/vimfiles, on its runtime path for the package's /usr, set
# here for the temporary prefix. Both with the guide's set-up: file type and syntax on.
cp "$prefix/share/qvlc/samples/colors.qvs" "$tmp/probe.qvs"
ft=$(timeout 60 nvim --headless --clean "$tmp/probe.qvs" \
    '+lua io.stdout:write(vim.bo.filetype .. " " .. (vim.b.current_syntax or ""))' '+qa!' 2>/dev/null)
[ "$ft" = "qvs qvs" ] || fail "Neovim gives a .qvs file the file type and syntax \"$ft\""
printf 'filetype on\nsyntax on\n' >"$tmp/vimrc"
timeout 60 vim -N -es -i NONE --cmd "set runtimepath^=$prefix/share/vim/vimfiles" -u "$tmp/vimrc" "$tmp/probe.qvs" \
    "+call writefile([&filetype . ' ' . get(b:, 'current_syntax', '')], '$tmp/vim-ft')" '+qa!' </dev/null || true
[ "$(cat "$tmp/vim-ft" 2>/dev/null)" = "qvs qvs" ] || fail "Vim gives a .qvs file \"$(cat "$tmp/vim-ft" 2>/dev/null)\""
vsix=$(ls "$prefix"/share/qvlc/editors/*.vsix)
vsix_check() {
    python3 - "$1" <<'PY'
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = set(z.namelist())
for needed in ("[Content_Types].xml", "extension.vsixmanifest", "extension/package.json", "extension/extension.js",
               "extension/LICENSE.txt", "extension/syntaxes/quorvel.tmLanguage.json",
               "extension/node_modules/vscode-languageclient/node.js"):
    assert needed in names, needed + " is not in the .vsix"
package = json.loads(z.read("extension/package.json"))
language = package["contributes"]["languages"][0]
configuration = "extension/" + language["configuration"].removeprefix("./")
settings = json.loads(z.read(configuration))
assert settings["comments"]["lineComment"] == "*", settings
assert ["{", "}"] in settings["brackets"], settings
grammar = "extension/" + package["contributes"]["grammars"][0]["path"].removeprefix("./")
assert grammar in names, grammar
manifest = z.read("extension.vsixmanifest").decode()
assert 'Id="%s"' % package["name"] in manifest and 'Version="%s"' % package["version"] in manifest, manifest
assert all(not n.startswith("extension/node_modules/.bin/") for n in names)
PY
}
vsix_check "$vsix" || fail "the .vsix is not a whole extension"

step "the desktop entry started without a file shows the tour"
PATH=$prefix/bin:$PATH gio launch "$prefix/share/applications/qvlc.desktop"
window=$(wait_window "QVLC tour")
pid=$(xdotool getwindowpid "$window")
pids+=("$pid")
"$xwin" close "$window"
timeout 10 tail --pid="$pid" -f /dev/null || fail "the tour started through the desktop entry did not close"

step "manual pages"
for page in cmpqvl12 qvlc-inspect; do
    text=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>&1)
    grep -q "^NAME" <<<"$text" || fail "man -l $page shows no NAME section"
    grep -q -- "-run script.qvs" <<<"$text" || fail "man -l $page does not document -run"
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
done
for option in --lint --screenshot --pin --help --version; do
    MANWIDTH=80 man -l "$prefix/share/man/man1/qvlc-inspect.1.gz" | grep -q -- "$option" ||
        fail "qvlc-inspect's $option is not documented"
done
for option in --watch --design --preview --pin --help --version; do
    MANWIDTH=80 man -l "$prefix/share/man/man1/cmpqvl12.1.gz" | grep -q -- "$option" ||
        fail "cmpqvl12's $option is not documented"
done

step "the installed programs answer --help and --version"
for program in cmpqvl12 qvlc-inspect; do
    "$prefix/bin/$program" --help | grep -q "^Usage: $program" || fail "$program --help"
    [ "$("$prefix/bin/$program" --version)" = "$program (QVLC) $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
        fail "$program --version"
done
text=$(MANWIDTH=80 man -l "$prefix/share/man/man1/qvlc-lsp.1.gz" 2>&1)
grep -q "^NAME" <<<"$text" || fail "man -l qvlc-lsp shows no NAME section"
grep -q "Language Server Protocol" <<<"$text" || fail "man -l qvlc-lsp does not say what it speaks"
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/qvlc-lsp.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man qvlc-lsp warns: $warnings"

step "bash completion"
cp "$prefix/share/qvlc/samples/gallery.qvs" "$work/"
mkdir -p "$work/gsub"
completions() {  # the words offered for the command line "$@" (the last word being typed)
    bash -c 'source "$0"; COMP_WORDS=("${@}"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
             _qvlc_complete; for w in "${COMPREPLY[@]}"; do echo "$w"; done | sort | tr "\n" " "' \
        "$prefix/share/bash-completion/completions/cmpqvl12" "$@"
}
check_completion() {
    local want=$1
    shift
    local got
    got=$(completions "$@")
    [ "$got" = "$want" ] || fail "completing \"$*\" offers \"$got\", not \"$want\""
}
check_completion "gallery.qvs gsub my scripts " qvlc-inspect ""
check_completion "--help --lint --pin --quiet --screenshot --version -run " qvlc-inspect --lint -
check_completion "--design --help --pin --preview --quiet --version --watch -run " cmpqvl12 -
check_completion "-run " cmpqvl12 ""
check_completion "gallery.qvs gsub " cmpqvl12 -run g
check_completion "gallery.qvs gsub " cmpqvl12 --watch g
check_completion "gallery.qvs gsub " qvlc-inspect --lint -run g
check_completion "gallery.qvs gsub " qvlc-inspect --pin system.datetime.date=1 --lint g
check_completion "system. " qvlc-inspect --pin sy
check_completion "gsub " qvlc-inspect --screenshot g
check_completion "" cmpqvl12 -run gallery.qvs ""

step "Debian package"
rm -f "$build"/qvlc_*_amd64.deb
(cd "$build" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/qvlc_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack wrote no $(basename "$deb")"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/cmpqvl12 ./usr/bin/qvlc-inspect ./usr/share/qvlc/res/icon.ico ./usr/share/qvlc/samples/dev.qvs \
         ./usr/share/doc/qvlc/language.md ./usr/share/doc/qvlc/copyright ./usr/share/doc/qvlc/changelog.gz \
         ./usr/share/applications/qvlc.desktop ./usr/share/mime/packages/qvlc.xml \
         ./usr/share/icons/hicolor/48x48/apps/qvlc.png ./usr/share/man/man1/cmpqvl12.1.gz \
         ./usr/share/man/man1/qvlc-inspect.1.gz ./usr/share/bash-completion/completions/qvlc-inspect \
         ./usr/bin/qvlc-lsp ./usr/share/man/man1/qvlc-lsp.1.gz \
         ./usr/share/vim/vimfiles/syntax/qvs.vim ./usr/share/vim/vimfiles/ftdetect/qvs.vim \
         ./usr/share/nvim/site/syntax/qvs.vim ./usr/share/nvim/site/ftdetect/qvs.vim \
         ./usr/share/org.kde.syntax-highlighting/syntax/quorvel.xml "./usr/share/qvlc/editors/$(basename "$vsix")"; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
grep -q "libqt6widgets6" <<<"$depends" || fail "the dependencies were not read from the binaries"
# The desktop, MIME, icon and manual databases are updated by their packages' triggers.
mkdir -p "$tmp/control"
dpkg-deb --control "$deb" "$tmp/control"
for script in preinst postinst prerm postrm; do
    [ ! -e "$tmp/control/$script" ] || fail "the package has a $script script"
done
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
echo "install test passed"
