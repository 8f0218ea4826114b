#!/bin/bash
# The installer under Wine, as a user's silent install would go: install for
# the current user (/S), export with the installed command line, start the
# installed windowed program, uninstall (/S), and find nothing left: no
# program folder, no Start-menu entry, no entry in the list of programs, no
# key of the program's own under HKCU\Software.
# The portable .zip holds the same programs.
#   installer_test.sh SETUP_EXE PORTABLE_ZIP MAKE_INVOICES_EXE WINE
# Expects WINEPREFIX in the environment; uses a copy of that prefix of its own.
# Exits 77 (skipped) where Xvfb, openbox or xdotool is missing.
set -euo pipefail
setup=$1
portable=$2
make_invoices=$3
wine=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_session.sh
. "$here/wine_session.sh"

begin_wine_test || exit 77

fail() {
    echo "$*" >&2
    exit 1
}

user_folder="$WINEPREFIX/drive_c/users/$(id -un)"
installed="$user_folder/AppData/Local/Programs/korvan2csv"
shortcut="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KORVAN Faktury do CSV.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\korvan2csv'
settings_key='HKCU\Software\korvan2csv'

"$wine" "$setup" /S
for file in korvan2csv.exe korvan2csv-cli.exe Qt6Widgets.dll plugins/platforms/qwindows.dll \
    translations/qtbase_pl.qm qt.conf uninstall.exe; do
    [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
python3 "$here/installed_set_check.py" "$installed" || fail "the installed set is not finished"
"$wine" reg query "$uninstall_key" /v UninstallString 2>/dev/null | grep -q 'uninstall.exe' ||
    fail "not in the list of programs"

# The installed command line exports as the one in the build does.
"$wine" "$make_invoices" 200 FAKT2007.REK 3 >/dev/null
"$wine" "$installed/korvan2csv-cli.exe" FAKT2007.REK 01-01-1995 31-12-2010 installed.csv |
    tr -d '\r' | grep -qx "Koniec eksportu!" || fail "the installed command line did not finish"
[ -s installed.csv ] || fail "the installed command line wrote no lines"

# The portable programs write the same CSV.
mkdir portable
(cd portable && cmake -E tar xf "$portable")
"$wine" portable/korvan2csv-*/korvan2csv-cli.exe --quiet FAKT2007.REK 01-01-1995 31-12-2010 portable.csv
cmp installed.csv portable.csv || fail "the portable command line writes another CSV"

# The installed windowed program starts, with its Qt found beside it.
"$wine" "$installed/korvan2csv.exe" >program.log 2>&1 &
app=$!
main=$(window_named "KORVAN Faktury to CSV exporter") || { cat program.log >&2; exit 1; }
screenshot installed-program
close_window_and_wait "$main" "$app" || fail "the installed program did not end well"
app=

# What Qt would keep for the program goes under its own key; one stands in
# for it here, as the program itself keeps nothing yet.
"$wine" reg add "$settings_key\\KORVAN Faktury to CSV exporter" /v probe /d 1 /f >/dev/null

# The uninstaller copies itself away and returns at once; it is done when the
# folder is gone.
"$wine" "$installed/uninstall.exe" /S
for _ in $(seq 150); do
    [ -e "$installed" ] || break
    sleep 0.2
done
[ ! -e "$installed" ] || fail "left behind: $(cd "$installed" && find . | head)"
[ ! -e "$shortcut" ] || fail "left behind: the Start-menu entry"
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "left behind: the entry in the list of programs"
fi
if "$wine" reg query "$settings_key" >/dev/null 2>&1; then
    fail "left behind: $settings_key"
fi
echo "installed, used and uninstalled without a trace"
