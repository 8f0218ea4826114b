#!/bin/bash
# The windows under a real X server and window manager (Xvfb and openbox), as
# a desktop shows them: the main window and the help window each centred with
# their whole frame, caption bar included, the help window a transient of the
# main window, and a minimised message box back at once.
#   window_manager_test.sh KORVAN2CSV
# Exits 77 (skipped) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
program=$(realpath "$1")
for tool in Xvfb openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

# shellcheck source=../x_session.sh
. "$(dirname "$0")/../x_session.sh"
width=1024
height=600
app=
trap 'kill $app $window_manager $x_server 2>/dev/null || true' EXIT
start_x_session $width $height

# Fails unless the frame (the client plus _NET_FRAME_EXTENTS) is centred on the screen.
check_centred() {
    local id=$1 what=$2
    sleep 0.5 # the window manager's last move
    local x y w h left right top bottom
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
    w=$(xwininfo -id "$id" | awk '/Width:/ {print $2}')
    h=$(xwininfo -id "$id" | awk '/Height:/ {print $2}')
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    local frame_x=$((x - left)) frame_y=$((y - top))
    local frame_w=$((w + left + right)) frame_h=$((h + top + bottom))
    local dx=$(((width - frame_w) / 2 - frame_x)) dy=$(((height - frame_h) / 2 - frame_y))
    echo "$what: frame ${frame_w}x${frame_h} at $frame_x,$frame_y (off by $dx,$dy)"
    if [ "${dx#-}" -gt 1 ] || [ "${dy#-}" -gt 1 ]; then
        echo "$what is not centred" >&2
        return 1
    fi
}

QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
app=$!
main=$(window_named "KORVAN Faktury to CSV exporter")
check_centred "$main" "main window"

# Tab Tab from the start focus reaches the help button.
xdotool key --window "$main" --delay 100 Tab Tab space
help=$(window_named "POmoc w odnalezieniu nazwy zboiru danychfaktur KORVAN")
check_centred "$help" "help window"
transient=$(xprop -id "$help" WM_TRANSIENT_FOR | sed 's/.*# //')
if [ "$((transient))" -ne "$((main))" ]; then
    echo "the help window is no transient of the main window ($transient, $main)" >&2
    exit 1
fi
echo "centred under openbox"

# Openbox offers a minimise button on every message box and would minimise the
# main window with it, leaving an empty screen: the box comes back at once,
# the main window with it, the box above.
wm_state() { xprop -id "$1" WM_STATE | awk '/window state/ {print $3}'; }
xdotool windowactivate --sync "$help"
xdotool key --delay 100 Return
sleep 0.5
xdotool windowactivate --sync "$main"
xdotool key --delay 100 Tab Return # from the help button to ed_2; Enter exports
box=$(window_named "Katastrofalny b.+d") # "ł" is more than one byte in the C locale
xdotool windowminimize "$box"
sleep 1.5
for window in "$main" "$box"; do
    state=$(wm_state "$window")
    if [ "$state" != "Normal" ]; then
        echo "window $window is $state after the box was minimised" >&2
        exit 1
    fi
done
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
top=$(echo "$stacking" | awk '{print $NF}')
if [ "$((top))" -ne "$((box))" ]; then
    echo "the box is not the topmost window ($stacking)" >&2
    exit 1
fi
echo "a minimised box comes back above the main window"
