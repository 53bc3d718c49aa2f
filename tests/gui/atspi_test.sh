#!/usr/bin/env bash
# Runs atspi_test.py with the accessibility bus of a private D-Bus session, as a desktop session
# starts it, and Qt's bridge to it switched on.
# Usage: dbus-run-session -- atspi_test.sh BIN_DIR SOURCE_DIR OUT_DIR   (under xvfb-run)
set -euo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
# The bus is up once it answers for its address.
for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8
/usr/bin/python3 "$(dirname "$0")/atspi_test.py" "$@"
