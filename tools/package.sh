#!/bin/bash
# Builds the Debian package from a build folder and checks it and what it
# installs: lintian (errors fail), the desktop entry, the AppStream metainfo
# and both man pages (any warning fails).
#   tools/package.sh [BUILD]    default build/; the package is left in BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/korvan2csv_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || { echo "cpack failed" >&2; exit 1; }
package=$(ls "$build"/korvan2csv_*.deb)
echo "package: $package"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$package" "$tree"

lintian --fail-on error "$package" 2> >(grep -v "root privileges" >&2)
desktop-file-validate "$tree"/usr/share/applications/korvan2csv.desktop
appstreamcli validate --no-net --pedantic "$tree"/usr/share/metainfo/*.metainfo.xml
appstreamcli validate-tree --no-net "$tree" >/dev/null

for page in "$tree"/usr/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings" >&2
        exit 1
    fi
done
echo "package checks passed"
