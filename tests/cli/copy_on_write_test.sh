#!/bin/bash
# The CSV written in place (its folder takes no new files) on a copy-on-write
# file system, btrfs on a loop device, with the disk nearly full. Writing over
# the old blocks there takes new ones, so a CSV larger than the free space must
# be refused before the old one is touched, and one that fits written whole.
#   copy_on_write_test.sh KORVAN2CSV_CLI MAKE_INVOICES
# Exits 77 (skipped) without root, mkfs.btrfs or loop devices.
set -euo pipefail
cli=$1
make_invoices=$2
skip() {
    echo "skipped: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "mounting a disk image needs root"
command -v mkfs.btrfs >/dev/null || skip "no mkfs.btrfs (btrfs-progs)"
command -v chattr >/dev/null || skip "no chattr (e2fsprogs)"

work=$(mktemp -d)
disk=$work/disk
cleanup() {
    chattr -i "$disk/locked" 2>/dev/null || true
    umount "$disk" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
truncate -s 200M "$work/image"
mkfs.btrfs -q "$work/image" >/dev/null 2>&1
mkdir "$disk"
mount -o loop "$work/image" "$disk" 2>/dev/null || skip "no loop device to mount the image on"

fail() {
    echo "$*" >&2
    exit 1
}

head -c 12M /dev/urandom >"$work/old.csv"
free_mb=4
# (what, invoices, fits in the free space)
cases=("larger than the free space:7500:no" "smaller than the free space:2800:yes")
for case in "${cases[@]}"; do
    IFS=: read -r what invoices fits <<<"$case"
    "$make_invoices" "$invoices" "$work/FAKT.REK" 1 --dense >/dev/null
    "$cli" --quiet "$work/FAKT.REK" 01-01-1990 31-12-2030 "$work/expected.csv"

    # The old CSV in a folder that takes no new files, even from root, and
    # only free_mb megabytes left on the disk.
    chattr -i "$disk/locked" 2>/dev/null || true
    rm -rf "$disk/locked" "$disk/filler"
    mkdir "$disk/locked"
    cp "$work/old.csv" "$disk/locked/out.csv"
    sync
    available=$(df -B1 --output=avail "$disk" | tail -1)
    fallocate -l $((available - free_mb * 1024 * 1024)) "$disk/filler"
    sync
    chattr +i "$disk/locked"

    status=0
    "$cli" --quiet "$work/FAKT.REK" 01-01-1990 31-12-2030 "$disk/locked/out.csv" \
        2>"$work/message" || status=$?
    if [ "$fits" = yes ]; then
        [ "$status" = 0 ] || fail "$what: exit $status: $(cat "$work/message")"
        cmp -s "$work/expected.csv" "$disk/locked/out.csv" || fail "$what: the CSV is not the new one"
    else
        [ "$status" != 0 ] || fail "$what: reported as done"
        grep -q "Stream write error" "$work/message" || fail "$what: said $(cat "$work/message")"
        cmp -s "$work/old.csv" "$disk/locked/out.csv" || fail "$what: the old CSV was written over"
    fi
    [ "$(ls -A "$disk/locked")" = out.csv ] || fail "$what: left $(ls -A "$disk/locked")"
    echo "ok: $what"
done
