#!/bin/bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh            normal build in build/
#   tools/test.sh --sanitize AddressSanitizer + UBSan build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
build=build
options=()
if [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    options=(-DKORVAN_SANITIZE=ON -DKORVAN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$build" "${options[@]}"
cmake --build "$build" -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
