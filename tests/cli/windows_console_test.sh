#!/bin/bash
# The messages of korvan2csv-cli.exe on a console (Wine's, on a terminal made
# by script(1)): written as characters, they show their Polish letters
# whatever the console's code page.
#   windows_console_test.sh KORVAN2CSV_CLI_EXE WINE
set -euo pipefail
program=$1
wine=$2
shown=$(mktemp)
trap 'rm -f "$shown"' EXIT
LC_ALL=C.UTF-8 script -qec "'$wine' '$program' 'brak żółć.rek' 01-01-2007 31-12-2007 x.csv; \
    '$wine' '$program' f.rek 01-01-2007 zła-data x.csv" "$shown" >/dev/null || true  # the program exits 2
for expected in "Taki plik faktur nie istnieje" "brak żółć.rek" "Niewłaściwy zakres dat!"; do
    if ! grep -q -a -F "$expected" "$shown"; then
        echo "not shown: $expected" >&2
        cat -v "$shown" >&2
        exit 1
    fi
done
echo "shown in Polish"
