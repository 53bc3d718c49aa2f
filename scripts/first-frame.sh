#!/usr/bin/env bash
# Time to the first mapped window, on Xvfb, for cmpqvl12 on a script of LABELS labels (default
# 200) with a memo and, in the same run, for Tcl/Tk's wish on the equivalent Tk script, Qt's qml
# runner on the equivalent QML file and qvlc-plainqt, the same window as a plain Qt Widgets program
# with a widget per control. qvlc-xwin waits for the MapNotify event (no polling). Prints the
# medians of RUNS (default 7) runs per program and the ratios to cmpqvl12's. The targets:
#   200 labels and fewer: cmpqvl12 <= 0.9 x wish, <= plain Qt, <= qml / 2
#   more labels:          cmpqvl12 <= wish, <= 0.75 x plain Qt, <= qml / 2
# After the timed runs, one more run per program under /usr/bin/time gives its peak resident
# memory (target: cmpqvl12 <= the plain Qt program).
# With --wine, the Windows build instead: cmpqvl12.exe against qvlc-plainwin32.exe, the same
# window as a plain Win32 program (a STATIC child window per label, an EDIT control for the memo),
# both under one warm Wine (a persistent wineserver, one untimed run of each first). Target:
# cmpqvl12.exe <= 1.2 x the plain Win32 program.
# Usage: scripts/first-frame.sh [LABELS [BUILD_DIR]]   (defaults: 200, build)
#        scripts/first-frame.sh --wine [LABELS [BUILD_DIR [WIN_BUILD_DIR]]]   (defaults: 200, build, build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wine=
if [ "${1:-}" = "--wine" ]; then wine=--wine; shift; fi
labels=${1:-${LABELS:-200}}
[[ $labels =~ ^[0-9]+$ ]] || { echo "usage: $0 [--wine] [LABELS [BUILD_DIR [WIN_BUILD_DIR]]]" >&2; exit 2; }
build=$(cd "${2:-$root/build}" && pwd)
winbuild=${3:-$root/build-win}
if [ -z "${DISPLAY:-}" ]; then
    if [ -n "$wine" ]; then
        bash "$root/scripts/deps.sh" wine wine64 >/dev/null
        # The Windows programs and the plain Win32 one, in the cross build (made by
        # scripts/build-windows.sh when there is none yet).
        [ -f "$winbuild/CMakeCache.txt" ] || bash "$root/scripts/build-windows.sh" >/dev/null
        cmake -S "$root" -B "$winbuild" -DQVLC_BENCH=ON >/dev/null
        cmake --build "$winbuild" -j "$(nproc)" --target cmpqvl12 qvlc-plainwin32 >/dev/null
    else
        # qml6-module-qtquick: the QtQuick module itself, which the QML file imports.
        bash "$root/scripts/deps.sh" time tk qml-qt6 qt6-declarative-dev-tools qml6-module-qtquick \
            qml6-module-qtquick-window qml6-module-qtqml-workerscript >/dev/null
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" $wine "$labels" "$build" "$winbuild"
fi
bin=$build/bin
[ -z "$wine" ] || winbuild=$(cd "$winbuild" && pwd)
runs=${RUNS:-7}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qvlc-xdg.XXXXXX)}
work=$(mktemp -d /tmp/qvlc-firstframe.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Starts a command, waits for its first mapped window, closes it and waits for the exit.
# Prints the milliseconds to the mapped window.
time_to_window() {
    local fd pid window ms
    # The program's own output goes to /dev/null (through sh, the same for every program), so the
    # pipe carries only the launcher's "WINDOW_ID MS" line.
    exec {fd}< <(exec "$bin/qvlc-xwin" launch --timeout 30000 -- sh -c 'exec "$0" "$@" >/dev/null 2>&1' "$@" \
                 2>/dev/null)
    pid=$!
    if ! read -r -u "$fd" window ms; then
        exec {fd}<&-; echo "no window from: $*" >&2; return 1
    fi
    "$bin/qvlc-xwin" close "$window" || kill "$pid" 2>/dev/null || true
    # The pipe ends when the launcher and the program have both exited.
    if ! timeout 10 cat <&"$fd" >/dev/null; then kill "$pid" 2>/dev/null || true; fi
    exec {fd}<&-
    wait "$pid" 2>/dev/null || true
    echo "$ms"
}

# RUNS runs of every program in "programs" (command_of gives each one's command line), the
# milliseconds to its window added to times[PROGRAM].
time_all() {
    local run k p ms cmd
    for ((run = 1; run <= runs; run++)); do
        # Rotate the order each run so no program always goes first.
        for ((k = 0; k < ${#programs[@]}; k++)); do
            p=${programs[$(((k + run) % ${#programs[@]}))]}
            read -r -a cmd <<<"$(command_of "$p")"
            ms=$(time_to_window "${cmd[@]}")
            times[$p]="${times[$p]:-} $ms"
        done
    done
}
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

if [ -n "$wine" ]; then
    winbin=$winbuild/bin
    plain=$winbuild/bench/qvlc-plainwin32.exe
    for tool in "$bin/qvlc-genscript" "$bin/qvlc-xwin" "$winbin/cmpqvl12.exe" "$plain"; do
        [ -f "$tool" ] || { echo "missing $tool"; exit 1; }
    done
    info=$("$bin/qvlc-genscript" --labels "$labels" --name firstframe --text "$work/firstframe.txt" --out "$work")
    script=${info%% *}
    export WINEPREFIX=${WINEPREFIX:-$winbuild/wineprefix} WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
    # One persistent wineserver for the run keeps Wine warm between the programs; it is stopped at
    # the end unless the caller runs one (QVLC_WINESERVER set).
    if [ -z "${QVLC_WINESERVER:-}" ]; then
        wineserver -p
        trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
    fi
    winpath() { wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }
    winscript=$(winpath "$script")
    wintext=$(winpath "$work/firstframe.txt")
    cd "$root"   # cmpqvl12.exe reads res/icon.ico from the working folder
    programs=(cmpqvl12 plainwin32)
    command_of() {  # program name -> the command line that builds its window
        case $1 in
            cmpqvl12) echo wine "$winbin/cmpqvl12.exe" -run "$winscript" ;;
            plainwin32) echo wine "$plain" --labels "$labels" --name firstframe --text "$wintext" ;;
        esac
    }
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    declare -A times
    for p in "${programs[@]}"; do   # warm-up: a program's first start in a prefix costs more
        read -r -a cmd <<<"$(command_of "$p")"
        time_to_window "${cmd[@]}" >/dev/null
    done
    time_all
    echo "$labels labels under Wine, $runs runs; load average before: $load_before"
    printf '%-12s %10s   %s\n' program median_ms "runs (ms)"
    declare -A med
    for p in "${programs[@]}"; do
        med[$p]=$(median "${times[$p]}")
        printf '%-12s %10s  %s\n' "$p" "${med[$p]}" "${times[$p]}"
    done
    r=$(python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "${med[cmpqvl12]}" "${med[plainwin32]}")
    verdict=met
    python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) <= 1.2 else 1)' "$r" || verdict=MISSED
    echo "cmpqvl12.exe / plainwin32 $r   (target <= 1.2: $verdict)"
    echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
    [ "$verdict" = met ]
    exit
fi

qml=$(command -v qml || echo /usr/lib/qt6/bin/qml)
for tool in "$bin/qvlc-genscript" "$bin/qvlc-xwin" "$bin/cmpqvl12" "$bin/qvlc-plainqt" "$qml" "$(command -v wish)"; do
    [ -x "$tool" ] || { echo "missing $tool"; exit 1; }
done
info=$("$bin/qvlc-genscript" --labels "$labels" --name firstframe --tk "$work/firstframe.tcl" \
       --qml "$work/firstframe.qml" --text "$work/firstframe.txt" --out "$work")
script=${info%% *}

cd "$root"   # cmpqvl12 reads res/icon.ico from the working folder
programs=(cmpqvl12 wish qml plainqt)
command_of() {  # program name -> the command line that builds its window
    case $1 in
        cmpqvl12) echo "$bin/cmpqvl12" -run "$script" ;;
        wish) echo "$(command -v wish)" "$work/firstframe.tcl" ;;
        qml) echo "$qml" "$work/firstframe.qml" ;;
        plainqt) echo "$bin/qvlc-plainqt" --labels "$labels" --name firstframe --text "$work/firstframe.txt" ;;
    esac
}
declare -A times
time_all
# Peak memory: one untimed run each, the window closed as soon as it is mapped.
declare -A peak
for p in "${programs[@]}"; do
    read -r -a cmd <<<"$(command_of "$p")"
    time_to_window /usr/bin/time -f %M -o "$work/$p.rss" "${cmd[@]}" >/dev/null
    peak[$p]=$(tail -n 1 "$work/$p.rss")
done

echo "$labels labels, $runs runs; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %10s %9s   %s\n' program median_ms peak_KiB "runs (ms)"
declare -A med
for p in "${programs[@]}"; do
    med[$p]=$(median "${times[$p]}")
    printf '%-10s %10s %9s  %s\n' "$p" "${med[$p]}" "${peak[$p]}" "${times[$p]}"
done
status=0
report() {  # label, other program, largest ratio allowed
    local r verdict=met
    r=$(python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "${med[cmpqvl12]}" "${med[$2]}")
    python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) <= float(sys.argv[2]) else 1)' "$r" "$3" \
        || { verdict=MISSED; status=1; }
    echo "$1 $r   (target <= $3: $verdict)"
}
if ((labels <= 200)); then
    report "cmpqvl12 / wish   " wish 0.9
    report "cmpqvl12 / plainqt" plainqt 1
else
    report "cmpqvl12 / wish   " wish 1
    report "cmpqvl12 / plainqt" plainqt 0.75
fi
report "cmpqvl12 / qml    " qml 0.5
if ((peak[cmpqvl12] <= peak[plainqt])); then verdict=met; else verdict=MISSED; status=1; fi
echo "peak memory cmpqvl12 / plainqt $(python3 -c 'import sys; print("%.2f" % (int(sys.argv[1]) / int(sys.argv[2])))' \
     "${peak[cmpqvl12]}" "${peak[plainqt]}")   (target <= 1: $verdict)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
