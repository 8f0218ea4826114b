#!/bin/bash
# Starts korvan2csv in a virtual X server and saves a screenshot of the screen.
#   tools/screenshot.sh [OUTPUT.png] [KEYS...]
# KEYS are xdotool key names sent to the program before the shot, one argument
# a step (for example "Tab" "alt+Down" to open the browse dialog of ed_1).
# Needs the Debian packages xvfb, imagemagick and xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."

output=${1:-screenshot.png}
shift || true
display=:${KORVAN_DISPLAY:-97}

Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp &
xvfb=$!
program=
trap 'kill $program $xvfb 2>/dev/null || true' EXIT
sleep 1

DISPLAY=$display build/korvan2csv &
program=$!
sleep 2
for keys in "$@"; do
    DISPLAY=$display xdotool key --delay 100 $keys
    sleep 1
done
DISPLAY=$display import -window root "$output"
echo "saved $output"
