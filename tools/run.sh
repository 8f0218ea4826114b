#!/bin/bash
# Installs what is missing, builds and starts korvan2csv.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)" --target korvan2csv korvan2csv-cli
if [ -x build/korvan2csv ]; then
    exec build/korvan2csv
fi
exec build/korvan2csv-cli --help
