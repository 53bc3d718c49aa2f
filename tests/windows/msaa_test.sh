#!/usr/bin/env bash
# msaa_test.py on the X server of the Wine run when there is one, else on its own Xvfb.
# Usage: msaa_test.sh WINE WIN_BIN_DIR SOURCE_DIR
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"; fi
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec python3 "$(dirname "$0")/msaa_test.py" "$@"
