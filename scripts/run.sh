#!/usr/bin/env bash
# Installs what is missing, builds the programs and what their install takes, and starts the
# program on the default script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Everything `cmake --install build` and `cpack` take, so that either works after this script.
cmake --build build --target cmpqvl12 qvlc-inspect qvlc-lsp qvlc-samples qvlc-install-files \
    $(grep -q '^QVLC_VSIX:BOOL=ON' build/CMakeCache.txt && echo qvlc-vsix)
exec build/bin/cmpqvl12 "$@"
