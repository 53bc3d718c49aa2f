# Sourced by the Wine test scripts once $out is set: Wine quiet and without its Mono and Gecko
# offers; the test command's prefix when $WINEPREFIX is set (with its persistent wineserver), else
# a prefix of the test's own under $out, whose wineserver stop_own_wineserver stops (the EXIT trap
# set here calls it; a script with a trap of its own calls it there).
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
own_wineserver=
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$out/wineprefix
    wineserver -p
    own_wineserver=1
fi
stop_own_wineserver() { if [ -n "$own_wineserver" ]; then wineserver -k 2>/dev/null || true; fi; }
trap stop_own_wineserver EXIT
