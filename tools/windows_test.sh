#!/bin/bash
# Cross-builds the Windows programs (korvan2csv.exe, korvan2csv-cli.exe), their
# tests and the installer for 64-bit Windows with MinGW-w64, and runs the
# tests under Wine. Qt and libxlsxwriter for Windows are built first when their
# cache is missing (tools/windows_qt.sh, about 30 minutes on two cores, once).
#   tools/windows_test.sh         in build-windows/
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh --windows
libraries=$(bash tools/windows_qt.sh)
build=build-windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DKORVAN_WINDOWS_QT="$(sed -n 1p <<<"$libraries")" \
    -DKORVAN_WINDOWS_XLSXWRITER="$(sed -n 2p <<<"$libraries")" >/dev/null
# Wine as the build runs it (cmake/mingw-w64-x86_64.cmake), for what this
# script starts itself.
export WINEPREFIX="$PWD/$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's first start makes its prefix and takes a while: once, before the build
# lists the tests by running them.
if [ ! -d "$WINEPREFIX" ]; then
    echo "Making the Wine prefix"
    wineboot --init >/dev/null 2>&1
fi
# One Wine server for the build and the tests, kept from the first program to
# the last: left to itself it ends a few seconds after its last program, and a
# test starting in that moment fails with "recvmsg: Connection reset by peer"
# before it runs. A server already running (wineboot's, or one an interrupted
# run left) cannot be made to stay, so it is ended first.
wineserver --kill >/dev/null 2>&1 || true
wineserver --wait
wineserver --persistent >/dev/null 2>&1 </dev/null
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
# The first program starts Wine's own services, which then live as long as the
# server and keep the output they were given open: given a test's, they would
# hold it, and CTest would wait for its end. They are started here, given none,
# and so is the desktop, held until the end.
# shellcheck source=../tests/windows/wine_desktop.sh
. tests/windows/wine_desktop.sh
hold_wine_desktop
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
