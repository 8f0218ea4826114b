#!/bin/bash
# korvan2csv.exe in a real window under Wine (Xvfb and openbox), used as a
# Polish user would, with Polish letters in every path:
#  1. Tab into the invoice file field, paste "Faktury łódź\FAKT żółć.REK",
#     open Windows' own file dialog with Alt+Down, which shows that file in
#     that folder, and take it with Enter: the field holds its full name.
#     Leave the CSV at its default and press Enter: the CSV lands in the
#     user's Documents folder as _eksport_CSV.CSV. Nothing is written under
#     HKCU\Software\QtProject, where the uninstaller could not remove it.
#  2. Paste the invoice file's name into the CSV field: the error box names
#     it, Polish letters and all.
#  3. Paste "Faktury łódź\wynik ąę中.csv" (a letter outside Windows-1250 too)
#     and press Enter.
# Each CSV must be what korvan2csv-cli.exe writes for the same file and dates,
# and the closing box must say "Koniec eksportu!" under "Informacja". Closing
# the main window then ends the program with status 0.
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

fail() {
    echo "$*" >&2
    exit 1
}

"$wine" "$make_invoices" 300 FAKT2007.REK 7 >/dev/null
today=$(date +%d-%m-%Y)
"$wine" "$cli" --quiet FAKT2007.REK 01-01-1995 "$today" expected.csv
# Named on the Unix side, which Wine shows as they are.
mkdir "Faktury łódź"
mv FAKT2007.REK "Faktury łódź/FAKT żółć.REK"
"$wine" reg delete 'HKCU\Software\QtProject' /f >/dev/null 2>&1 || true
# The design's default, c:\_eksport_CSV.CSV, cannot be made there then.
if make_c_read_only; then
    if "$wine" "$cli" --quiet 'Faktury łódź\FAKT żółć.REK' 01-01-1995 "$today" 'c:\_eksport_CSV.CSV' \
        2>/dev/null; then
        fail "the root of C: still takes new files"
    fi
    echo "the root of C: is read-only, as for a standard user"
else
    echo "the root of C: stays writable here (bind mounts need root)"
fi
documents="$WINEPREFIX/drive_c/users/$(id -un)/Documents"
mkdir -p "$documents"
default_csv="$documents/_eksport_CSV.CSV"
rm -f "$default_csv"

# The text of the box now active, as its Ctrl+C copies it.
box_text() {
    local shown= marker=nothing-copied-yet
    printf '%s' "$marker" | xclip -selection clipboard
    timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key ctrl+c
    for _ in $(seq 50); do
        shown=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r')
        [ -n "$shown" ] && [ "$shown" != "$marker" ] && break
        sleep 0.1
    done
    echo "$shown"
}

# The focused field's text, as Ctrl+A Ctrl+C copies it.
field_text() {
    printf '%s' nothing-copied-yet | xclip -selection clipboard
    xdotool key --delay 80 ctrl+a ctrl+c
    sleep 0.3
    xclip -selection clipboard -o 2>/dev/null
}

# Puts a text into the focused field as a paste does.
paste_text() {
    printf '%s' "$1" | xclip -selection clipboard
    xdotool key --delay 80 ctrl+a ctrl+v
}

expect_done_box() {
    local box shown
    box=$(window_named "Informacja")
    screenshot "done-box-$1"
    shown=$(box_text "$box")
    grep -qx "Koniec eksportu!" <<<"$shown" && grep -qx "Informacja" <<<"$shown" ||
        fail "the closing box does not say Koniec eksportu!: $shown"
    xdotool key Return
}

"$wine" "$program" >program.log 2>&1 &
app=$!
main=$(window_named "KORVAN Faktury to CSV exporter")
timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
screenshot main-window

# 1. The focus starts in the text box; Tab reaches the invoice file field.
# xdotool types a letter its keyboard lacks by remapping a key for the
# moment, which Wine does not follow: Polish names are pasted here (the
# window tests type them with their own key events).
xdotool key --delay 80 Tab
paste_text 'Faktury łódź\FAKT żółć.REK'
xdotool key alt+Down
browse=$(window_named "Browse")
screenshot browse-dialog
timeout 5 xdotool windowactivate --sync "$browse" 2>/dev/null || true
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Browse\$" >/dev/null 2>&1 || break
    sleep 0.1
done
timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
picked=$(field_text)
expected_name="\"$("$wine" winepath -w "$PWD/Faktury łódź/FAKT żółć.REK" 2>/dev/null | tr -d "\r")\""
[ "$picked" = "$expected_name" ] || fail "the dialog gave \"$picked\", not $expected_name"
screenshot filled-in
xdotool key Return
expect_done_box default
cmp expected.csv "$default_csv" || fail "the default CSV in Documents differs from the command line's"
rm -f "$default_csv"

# 2. Tab, Tab: the help button, then the CSV field.
timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --delay 80 Tab Tab
paste_text 'Faktury łódź\FAKT żółć.REK'
screenshot csv-pasted
xdotool key Return
report=$(window_named "Korvan2csv")
screenshot refused
shown=$(box_text "$report")
grep -qF 'Plik wynikowy nie może być plikiem faktur: Faktury łódź\FAKT żółć.REK.' <<<"$shown" ||
    fail "the error box does not name the invoice file as it is: $shown"
xdotool key Return

# 3. The field still has the focus.
timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
paste_text 'Faktury łódź\wynik ąę中.csv'
xdotool key Return
expect_done_box polish
cmp expected.csv "Faktury łódź/wynik ąę中.csv" || fail "the window's CSV differs from the command line's"
lines=$(wc -l <"Faktury łódź/wynik ąę中.csv")

if ! close_window_and_wait "$main" "$app"; then
    cat program.log >&2
    fail "the program did not end well when its window was closed"
fi
app=
if "$wine" reg query 'HKCU\Software\QtProject' >/dev/null 2>&1; then
    fail "the program wrote under HKCU\Software\QtProject: $("$wine" reg query 'HKCU\Software\QtProject' /s)"
fi
echo "exported $lines lines through the window under Wine, to Documents and to Polish names"
