#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libx11-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth xdotool imagemagick x11-utils fonts-dejavu-core python3 locales
          dpkg-dev file lintian desktop-file-utils shared-mime-info xdg-utils man-db libglib2.0-bin
          libfontconfig-dev libxcb1-dev openbox
          libkf5syntaxhighlighting-tools vim nlohmann-json3-dev neovim
          python3-pyatspi at-spi2-core dbus)
# The TextMate grammar's test installs its tokenizer with npm; a Node.js of the machine's own counts.
command -v npm >/dev/null || packages+=(nodejs npm)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
