#!/bin/bash
# The workbook read back by an independent reader (tests/cli/workbook_check.py,
# openpyxl): every field of awkward invoices (leading zeros, long digit runs,
# dates, formulas, ";", quotes, line breaks, control bytes, NUL, escape
# look-alikes, Polish letters) equals the CSV's, as text, sorted and not, to
# a file named .xlsx, with --format xlsx and to standard output.
#   workbook_test.sh KORVAN2CSV_CLI MAKE_INVOICES [WINE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$1
make_invoices=$2
run=()
[ -n "${3:-}" ] && run=("$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"   # Wine reaches the files by relative names

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

check() { # workbook csv
    /usr/bin/python3 "$here/workbook_check.py" "$2" "$1" || fail "$1 against $2"
}

"${run[@]}" "$make_invoices" 3000 awkward.rek 11 --awkward
for sort in "" --sort; do
    "${run[@]}" "$cli" --quiet $sort --quote --encoding utf-8 awkward.rek 01-01-1990 31-12-2099 \
        lines.csv
    "${run[@]}" "$cli" --quiet $sort awkward.rek 01-01-1990 31-12-2099 Faktury.XLSX
    check Faktury.XLSX lines.csv
    "${run[@]}" "$cli" --quiet $sort --format xlsx awkward.rek 01-01-1990 31-12-2099 - >piped
    check piped lines.csv
done
# A narrower range keeps fewer rows (and the undated); no invoices, an empty sheet.
"${run[@]}" "$cli" --quiet --quote --encoding utf-8 awkward.rek 01-01-2000 31-12-2001 lines.csv
"${run[@]}" "$cli" --quiet --format=XLSX awkward.rek 01-01-2000 31-12-2001 range.bin
check range.bin lines.csv
: >empty.rek
"${run[@]}" "$cli" --quiet --quote --encoding utf-8 empty.rek 01-01-1990 31-12-2099 lines.csv
"${run[@]}" "$cli" --quiet empty.rek 01-01-1990 31-12-2099 none.xlsx
check none.xlsx lines.csv

# Under a file-size limit the library's temporary files fail first, and the
# library passes over their failed writes: a run must fail and keep the old
# file, or make a whole workbook, whatever the limit. (POSIX only.)
[ ${#run[@]} -eq 0 ] || exit 0
"$make_invoices" 40 few.rek 3 --awkward
"$cli" --quiet --quote --encoding utf-8 few.rek 01-01-1990 31-12-2099 few.csv
made=()
failed=0
for kb in $(seq 1 160); do
    echo old >limited.xlsx
    if (ulimit -f "$kb"; "$cli" --quiet few.rek 01-01-1990 31-12-2099 limited.xlsx 2>/dev/null); then
        mv limited.xlsx "made-$kb.xlsx"
        made+=("made-$kb.xlsx")
    else
        [ "$(cat limited.xlsx)" = old ] || fail "limited to $kb KB, the old file was lost"
        failed=$((failed + 1))
    fi
done
((failed > 0 && ${#made[@]} > 0)) || fail "$failed runs failed, ${#made[@]} made a workbook"
/usr/bin/python3 "$here/workbook_check.py" few.csv "${made[@]}" >/dev/null ||
    fail "a workbook made under a file-size limit"
echo "under file-size limits: $failed runs failed and kept the old file, ${#made[@]} made it whole"

# A full disk (a small tmpfs, as root): as the temporary folder, where the
# library writes, and as the output's. The old file stays, and neither disk
# keeps anything of the run.
if [ "$(id -u)" -ne 0 ]; then
    echo "full disks not tried: they need root to mount"
    exit 0
fi
mkdir small
mount -t tmpfs -o size=64k tmpfs small || { echo "full disks not tried: no tmpfs"; exit 0; }
trap 'umount "$work/small" 2>/dev/null; rm -rf "$work"' EXIT
echo old >kept.xlsx
if TMPDIR=$PWD/small "$cli" --quiet few.rek 01-01-1990 31-12-2099 kept.xlsx 2>full.txt; then
    fail "a full temporary folder made a workbook"
fi
[ "$(cat kept.xlsx)" = old ] || fail "a full temporary folder lost the old file"
[ -z "$(ls -A small)" ] || fail "a full temporary folder kept: $(ls -A small)"
echo old >small/kept.xlsx
if "$cli" --quiet awkward.rek 01-01-1990 31-12-2099 small/kept.xlsx 2>>full.txt; then
    fail "a full disk took a workbook"
fi
[ "$(cat small/kept.xlsx)" = old ] || fail "a full disk lost the old file"
[ "$(ls -A small)" = kept.xlsx ] || fail "a full disk kept: $(ls -A small)"
grep -c 'Stream write error' full.txt | grep -qx 2 || fail "the messages: $(cat full.txt)"
echo "full disks: the old file kept, nothing left; $(sed -n 2p full.txt)"
