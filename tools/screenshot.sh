#!/bin/bash
# Starts korvan2csv in a virtual X server and saves a screenshot of the screen.
#   tools/screenshot.sh [--wm] [OUTPUT.png] [KEYS...]
# --wm runs the program under the openbox window manager, with caption bars
# and frames as a desktop shows them. KEYS are xdotool key names sent to the
# program before the shot, one argument a step (for example "Tab" "alt+Down"
# to open the browse dialog of ed_1).
# Needs the Debian packages xvfb, imagemagick and xdotool (and openbox for --wm).
set -euo pipefail
cd "$(dirname "$0")/.."

window_manager=false
if [ "${1:-}" = "--wm" ]; then
    window_manager=true
    shift
fi
output=${1:-screenshot.png}
shift || true
display=:${KORVAN_DISPLAY:-97}

Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp &
xvfb=$!
wm=
program=
trap 'kill $program $wm $xvfb 2>/dev/null || true' EXIT
sleep 1
if $window_manager; then
    DISPLAY=$display openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
fi

DISPLAY=$display build/korvan2csv &
program=$!
sleep 2
for keys in "$@"; do
    DISPLAY=$display xdotool key --delay 100 $keys
    sleep 1
done
DISPLAY=$display import -window root "$output"
echo "saved $output"
