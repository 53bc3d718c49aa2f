#!/usr/bin/env bash
# An MSAA test (msaa_test.py, msaa_parts_test.py) on the X server of the Wine run when there is
# one, else on its own Xvfb.
# Usage: msaa_test.sh TEST.py WINE WIN_BIN_DIR SOURCE_DIR [OUT_DIR]
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
test=$1
shift
exec python3 "$(dirname "$0")/$test" "$@"
