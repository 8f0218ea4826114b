#!/bin/bash
# Cross-builds korvan2csv-cli and the core and command-line tests for 64-bit
# Windows with MinGW-w64, and runs the tests under Wine.
#   tools/windows_test.sh         in build-windows/
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh --windows
build=build-windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
# Wine's first start makes its prefix and takes a while: once, before the build
# lists the tests by running them.
if [ ! -d "$build/wine-prefix" ]; then
    echo "Making the Wine prefix"
    WINEPREFIX="$PWD/$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        wineboot --init >/dev/null 2>&1
fi
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
