#!/bin/bash
# Installs the Debian packages the build and the tests need, where missing.
set -euo pipefail

# fonts-liberation: Liberation Sans Narrow, the stand-in for MS Sans Serif.
packages=(cmake g++ make qt6-base-dev libjpeg62-turbo-dev googletest libgtest-dev fonts-liberation)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
