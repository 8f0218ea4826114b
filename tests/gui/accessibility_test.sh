#!/bin/bash
# The windows as a screen reader meets them: the program under Xvfb, openbox
# and the accessibility bus, walked through AT-SPI (accessibility_walk.py),
# typed at with real keys.
#   accessibility_test.sh KORVAN2CSV
# Exits 77 (skipped) where Xvfb, openbox, xdotool, xclip, dbus-launch or pyatspi
# is missing.
set -euo pipefail
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
for tool in Xvfb openbox xdotool xclip dbus-launch; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
# Debian's pyatspi is for Debian's Python, whatever python3 comes first in PATH.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || { echo "skipped: no pyatspi"; exit 77; }

# shellcheck source=../x_session.sh
. "$here/../x_session.sh"
work=$(mktemp -d)
app=
bus=
trap 'kill $app $bus $window_manager $x_server 2>/dev/null || true; rm -rf "$work"' EXIT
start_x_session 1024 600
eval "$(dbus-launch --sh-syntax)"
bus=$DBUS_SESSION_BUS_PID

# One invoice, undated, for an export that goes through.
head -c 4642 /dev/zero >"$work/FAKT2007.REK"
# For an export stopped halfway: a slow source and a CSV to keep.
mkfifo "$work/slow.REK"
printf 'old;\r\n' >"$work/old.csv"
# A Polish desktop; Qt speaks to the accessibility bus without waiting for a
# screen reader to ask.
(cd "$work" && LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8 QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$work" exec "$program") >/dev/null 2>&1 &
app=$!
"$python" "$here/accessibility_walk.py" "$work"
