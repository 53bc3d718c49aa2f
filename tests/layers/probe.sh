#!/bin/bash
# Builds the layer probes (targets outside the normal build): a core source that includes a Qt
# header must fail for want of that header, and the control, which includes what core may, must
# build. Arguments: the cmake program and the build folder.
set -u
cmake=$1
build=$2
status=0

expect_missing() {  # TARGET HEADER
    local out
    if out=$("$cmake" --build "$build" --target "$1" 2>&1); then
        echo "FAIL: $1 built: core sees Qt"
        status=1
    elif grep -q "$2: No such file or directory" <<<"$out"; then
        echo "ok: $1 does not build: $2 is not found"
    else
        echo "FAIL: $1 failed for another reason:"
        echo "$out"
        status=1
    fi
}

if out=$("$cmake" --build "$build" --target qvlc_probe_core_control 2>&1); then
    echo "ok: the control builds"
else
    echo "FAIL: the control does not build:"
    echo "$out"
    status=1
fi
expect_missing qvlc_probe_core_includes_qwidget QWidget
expect_missing qvlc_probe_core_includes_qt_backend QImage
exit $status
