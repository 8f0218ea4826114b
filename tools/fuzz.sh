#!/bin/bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan, and runs
# each for a bounded time. A finding (a crash, a sanitizer report or a broken
# property) fails the script and leaves the input in build-fuzz/findings/.
#   tools/fuzz.sh [SECONDS_PER_TARGET]      (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DKORVAN_FUZZ=ON -DKORVAN_BUILD_GUI=OFF \
    -DKORVAN_BUILD_TESTS=OFF -DKORVAN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# Seeds we make here, one small file each.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_date_text,fuzz_polish,fuzz_field_file_name,fuzz_invoice_line,fuzz_export,fuzz_sort,fuzz_workbook_cell} \
    "$build/findings"
i=0
for text in '01-01-1995' '  -  -    ' '05-03-$7D7' '123-123-2007' '5-3-2007' '31-12-9999' \
    '29-02-1900' ' 1- 1-0x7D'; do
    printf '%s' "$text" >"$seeds/fuzz_date_text/$((i++))"
done
printf '\x05\x03\xd7\x07' >"$seeds/fuzz_date_text/packed"
printf '\x01\x04\x86\x8d\x91\x92\xa4\xa2\x9e\xa7\xa6\x8f\x95\x90\x9c\xa5\xa3\x98\xa1\xa0' \
    >"$seeds/fuzz_polish/mazovia"
printf '\x01\x03G\xa2ra \x92' >"$seeds/fuzz_polish/overstrike"
printf '\x00\x04zolc' >"$seeds/fuzz_polish/plain"
printf '"/home/anna/moje dane/FAKT2007.REK" x' >"$seeds/fuzz_field_file_name/quoted"
printf '  /home/anna/wyniki eksportu/faktury.csv \t' >"$seeds/fuzz_field_file_name/blank"
# Invoice records as the benchmark's and the tests' are made: a typical one
# and one with every field filled.
make_invoices=$build/tools/synthetic/make-invoices
record=$seeds/fuzz_invoice_line/record
"$make_invoices" 1 "$record" 7
"$make_invoices" 1 "$seeds/fuzz_invoice_line/dense" 8 --dense
# The whole export: flags, two date texts, then the invoice file (that record
# twice and a trailing piece).
{ printf '\x01%s%s' '01-01-1995' '31-12-2099'; cat "$record" "$record"; printf 'tail'; } \
    >"$seeds/fuzz_export/two-records"
{ printf '\x06%s%s' '01-01-1995' '31-12-2099'; cat "$record"; } >"$seeds/fuzz_export/linked"
# Lines with a long shared beginning, a character weighing as several (\xDF is
# ß), a Czech "ch" and an "l" with a middle dot (\xB7); Polish, then Czech.
printf '\x00Ab\nAb\xDF\nAba\nAb;a;\nKowalski Jan;12;\nKowalski Jan;1\xB9;\nKol\xB7a\nKola' \
    >"$seeds/fuzz_sort/polish"
printf '\x01chata\ncihla\nHrad\nCHATA\nhrad\nc\nch' >"$seeds/fuzz_sort/czech"
# Characters that weigh as several (\x85 …, \x99 ™, \xDF ß) or as a space and an
# accent (\xA2 ˘, \xB2 ˛, \xBD ˝, \xFF ˙) first, early and late in lines that
# share their beginnings.
printf '\x00\x85Kowalski Jan;\nKowalski Jan Handel;\nKo\x99walski Jan Handel;\nKowalski Jan Handel;\nKowa\xA2lski\nKowalski Jan Ha\xFFndel;\nKowalski Jan Handel\xDF;\n\xB2\nKowalski Jan Hand\xBD\nKowalski Jan Handel;' \
    >"$seeds/fuzz_sort/context"

# Escape look-alikes, one completed by a control byte's escape, NUL and
# letters above 0x7F.
printf '_x0041_ _X00e9_ _x0041\x01 \x00\r\n\t \xb9\x81_x005F_' >"$seeds/fuzz_workbook_cell/escapes"

status=0
# Room for a few records in the whole-export target's inputs.
declare -A max_len=([fuzz_export]=16000)
for target in fuzz_invoice_line fuzz_date_text fuzz_polish fuzz_field_file_name fuzz_export \
    fuzz_sort fuzz_workbook_cell; do
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    echo "== $target: $seconds s"
    if ! "$build/tests/fuzz/$target" "$corpus" "$seeds/$target" -max_total_time="$seconds" \
        ${max_len[$target]:+-max_len=${max_len[$target]}} \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target-" >"$build/$target.log" 2>&1; then
        status=1
        tail -40 "$build/$target.log"
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" || true
done
exit $status
