# Sourced by the tests that show windows: a virtual X server with the openbox
# window manager, as a desktop has them, and a helper to find a window.
#   start_x_session WIDTH HEIGHT   sets DISPLAY, $x_server and $window_manager,
#                                  which the caller kills at its end

x_server=
window_manager=

start_x_session() {
    # Xvfb picks a free display and names it once it is ready.
    local number
    exec {ready}< <(Xvfb -displayfd 1 -screen 0 "${1}x${2}x24" -nolisten tcp 2>/dev/null & echo "pid $!")
    read -r _ x_server <&"$ready"
    read -r number <&"$ready"
    export DISPLAY=:$number
    openbox >/dev/null 2>&1 &
    window_manager=$!
    sleep 1 # windows mapped before openbox runs get no frame
}

# The window whose whole title matches the given regular expression (plain
# text is itself), once it is mapped. A Wine program's first start in its
# prefix can take half a minute.
window_named() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return
        fi
        sleep 0.2
    done
    echo "no window named $1" >&2
    return 1
}
