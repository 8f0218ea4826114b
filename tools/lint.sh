#!/bin/bash
# clang-format and clang-tidy over the sources; fails on any finding.
#   tools/lint.sh [BUILD_DIR]   (a configured build with compile_commands.json; default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

files=$(git ls-files '*.cpp' '*.h')
echo "== clang-format"
clang-format --dry-run --Werror $files

echo "== clang-tidy"
# The generated headers (ui_*.h, moc) must exist before the sources are read.
cmake --build "$build" -j"$(nproc)" >/dev/null
# clang-tidy counts the warnings it suppressed in headers on stderr; only
# findings in our own files are shown, and any of them fails the run.
quiet() {
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed|^Use -header-filter' || true
}
git ls-files 'src/*.cpp' ':!src/*/platform/win32/*' |
    xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet 2>&1 | quiet

# The Windows layer, as the cross-build compiles it (tools/windows_test.sh).
windows=build-windows
if [ -f "$windows/compile_commands.json" ]; then
    echo "== clang-tidy, Windows layer"
    mingw=/usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++
    git ls-files 'src/*/platform/win32/*.cpp' |
        xargs -P"$(nproc)" -n4 clang-tidy -p "$windows" --quiet \
            --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$mingw" \
            --extra-arg=-isystem"$mingw/x86_64-w64-mingw32" 2>&1 | quiet
else
    echo "== clang-tidy, Windows layer: skipped, no $windows (tools/windows_test.sh makes it)"
fi
echo "clean"

