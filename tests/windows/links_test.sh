#!/bin/bash
# A CSV name that is a link, for korvan2csv-cli.exe under Wine: the file the
# link leads to gets the CSV and the link stays a link, as the shell's
# "> link" has it. Wine shows the host's symbolic links to Windows programs
# as what Windows' own links are to them: names that lead to another file.
#   links_test.sh KORVAN2CSV_CLI_EXE MAKE_INVOICES_EXE WINE
# Expects WINEPREFIX in the environment.
set -euo pipefail
cli=$1
make_invoices=$2
wine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$wine" "$make_invoices" 50 FAKT2007.REK 7 >/dev/null
"$wine" "$cli" --quiet FAKT2007.REK 01-01-1995 31-12-2099 expected.csv

echo "old;" >real.csv
ln -s real.csv link.csv
mkdir folder
ln -s folder folder-link
echo "old;" >folder/out.csv
"$wine" "$cli" --quiet FAKT2007.REK 01-01-1995 31-12-2099 link.csv
"$wine" "$cli" --quiet FAKT2007.REK 01-01-1995 31-12-2099 'folder-link\out.csv'

failed=0
if [ ! -L link.csv ] || [ "$(readlink link.csv)" != real.csv ]; then
    echo "the link was replaced" >&2
    failed=1
fi
cmp real.csv expected.csv || { echo "the linked file did not get the CSV" >&2; failed=1; }
[ -L folder-link ] || { echo "the folder link was replaced" >&2; failed=1; }
cmp folder/out.csv expected.csv || { echo "the file behind the folder link did not get the CSV" >&2; failed=1; }
leftovers=$(find . -name '.korvan2csv-*' | wc -l)
[ "$leftovers" -eq 0 ] || { echo "temporary files left: $leftovers" >&2; failed=1; }
exit $failed
