#!/bin/bash
# Installs the Debian package on a fresh, minimal Debian 12 (debootstrap into
# a temporary folder, then chroot) with apt-get, as a user would, and runs both
# programs from it. Needs root and Debian's mirror.
#   tools/clean_install_check.sh PACKAGE.deb
set -euo pipefail
cd "$(dirname "$0")/.."
package=$(realpath "$1")
mirror=${KORVAN_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
    echo "clean install check: needs root for debootstrap and chroot" >&2
    exit 1
fi
command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap

root=$(mktemp -d /tmp/korvan-clean-root.XXXXXX)
cleanup() {
    umount "$root/proc" 2>/dev/null || true
    # Never delete through a file system still mounted inside.
    if ! mountpoint -q "$root/proc"; then
        rm -rf "$root"
    fi
}
trap cleanup EXIT

echo "debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
    { tail -20 "$root.log" >&2; exit 1; }
rm -f "$root.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$package" "$root/tmp/"
# An invoice file and the CSV this build writes from it, to compare with.
build/tools/synthetic/make-invoices 300 "$root/tmp/FAKT.REK" 5 >/dev/null
build/korvan2csv-cli --quiet --sort --encoding utf-8 --quote "$root/tmp/FAKT.REK" \
    01-01-1990 31-12-2030 "$root/tmp/expected.csv"

chroot "$root" /bin/bash -euo pipefail -c '
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "/tmp/$(basename "$0")" >/dev/null
    cd /tmp
    korvan2csv-cli --version
    korvan2csv-cli --sort --encoding utf-8 --quote FAKT.REK 01-01-1990 31-12-2030 out.csv
    cmp out.csv expected.csv
    korvan2csv-cli --quiet --sort FAKT.REK 01-01-1990 31-12-2030 out.xlsx
    # The windowed program is still running after three seconds: it started.
    set +e
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp timeout 3 korvan2csv 2>gui.err
    status=$?
    set -e
    if [ "$status" -ne 124 ]; then
        echo "korvan2csv ended with $status:" >&2
        cat gui.err >&2
        exit 1
    fi
    echo "korvan2csv started"
' "$package"
# The installed program's workbook, read back here by openpyxl.
/usr/bin/python3 tests/cli/workbook_check.py "$root/tmp/expected.csv" "$root/tmp/out.xlsx"
echo "clean install check passed"
