#!/bin/bash
# korvan2csv.exe in a real window under Wine (Xvfb and openbox), used as a
# person would: Tab into the invoice file field, type its name, type the CSV's
# name, press Enter. The CSV must be what korvan2csv-cli.exe writes for the
# same file and dates, and the closing box must say "Koniec eksportu!" under
# "Informacja". Closing the main window then ends the program with status 0.
#   wine_window_test.sh KORVAN2CSV_EXE KORVAN2CSV_CLI_EXE MAKE_INVOICES_EXE WINE
# Expects WINEPREFIX in the environment. Exits 77 (skipped) where Xvfb,
# openbox, xdotool or xclip is missing. KORVAN_SCREENSHOTS=FOLDER keeps
# pictures of the windows there.
set -euo pipefail
program=$1
cli=$2
make_invoices=$3
wine=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_session.sh
. "$here/wine_session.sh"

begin_wine_test xclip || exit 77

"$wine" "$make_invoices" 300 FAKT2007.REK 7 >/dev/null
today=$(date +%d-%m-%Y)
"$wine" "$cli" --quiet FAKT2007.REK 01-01-1995 "$today" expected.csv

"$wine" "$program" >program.log 2>&1 &
app=$!
main=$(window_named "KORVAN Faktury to CSV exporter")
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
screenshot main-window

# The focus starts in the text box; Tab reaches the invoice file field, then
# the help button, then the CSV field, whose default text is replaced.
xdotool key --delay 80 Tab
xdotool type --delay 40 FAKT2007.REK
xdotool key --delay 80 Tab Tab ctrl+a
xdotool type --delay 40 wynik.csv
screenshot filled-in
xdotool key Return

box=$(window_named "Informacja")
screenshot done-box
# A message box copies its caption and text with Ctrl+C.
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key ctrl+c
shown=
for _ in $(seq 50); do
    shown=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r') && [ -n "$shown" ] && break
    sleep 0.1
done
if ! grep -qx "Koniec eksportu!" <<<"$shown" || ! grep -qx "Informacja" <<<"$shown"; then
    echo "the closing box does not say Koniec eksportu!:" >&2
    echo "$shown" >&2
    exit 1
fi
xdotool key Return

if ! cmp expected.csv wynik.csv; then
    echo "the window's CSV differs from the command line's" >&2
    exit 1
fi
lines=$(wc -l <wynik.csv)

if ! close_window_and_wait "$main" "$app"; then
    echo "the program did not end well when its window was closed" >&2
    cat program.log >&2
    exit 1
fi
app=
echo "exported $lines lines through the window under Wine"
