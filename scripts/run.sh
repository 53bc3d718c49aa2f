#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the default script.
# Run from the repository root (res/icon.ico is read from the working folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target cmpqvl12 qvlc-samples
exec build/bin/cmpqvl12 "$@"
