# Sourced by the tests that show windows under Wine: a Wine prefix of the
# test's own (a copy of WINEPREFIX) whose programs all see an X server (Xvfb)
# with a window manager (openbox), and helpers to find, picture and close the
# windows. A Wine session started without a display has no windows at all,
# so the session starts before the first Wine program, and the other tests,
# which run without one, keep to the prefix they share.
# The test runs in a folder of its own ($work), removed at its end together
# with the session and the program it started last ($app).
#   begin_wine_test [TOOL...] || exit 77   (77 where a tool is missing)

# shellcheck source=../x_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"
# shellcheck source=wine_desktop.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine_desktop.sh"

begin_wine_test() {
    local tool
    for tool in Xvfb openbox xdotool "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: no $tool"; return 1; }
    done
    work=$(mktemp -d)
    app=
    trap end_wine_test EXIT
    cd "$work"
    cp -a "$WINEPREFIX" "$work/prefix"
    export WINEPREFIX=$work/prefix
    # No desktop entries on the host for what the programs put in the Start menu.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    start_x_session 1024 768
    # Kept until end_wine_test: left to itself the server ends a few seconds
    # after its last program, and a program started in that moment fails.
    # Where it cannot be kept, the test still runs as it always did.
    wineserver --persistent >/dev/null 2>&1 </dev/null || true
    hold_wine_desktop
}

end_wine_test() {
    kill ${app:-} 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    umount -R "$WINEPREFIX/drive_c" 2>/dev/null || true
    kill ${window_manager:-} ${x_server:-} 2>/dev/null || true
    cd /
    rm -rf "$work"
}

# Makes C: read-only but for the users' folders, as a standard user finds it
# since Windows Vista (no new files in the root of C:). Needs root and bind
# mounts; false where they cannot be had.
make_c_read_only() {
    local c=$WINEPREFIX/drive_c
    [ "$(id -u)" = 0 ] || return 1
    mount --bind "$c" "$c" 2>/dev/null || return 1
    mount --bind "$c/users" "$c/users" && mount -o remount,bind,ro "$c" || {
        umount -R "$c"
        return 1
    }
}

# Closes a window as its close box would (openbox's Alt+F4), and waits up to
# ten seconds for the program to end; its exit status is the function's.
close_window_and_wait() { # window pid
    # Under load a window may not take the first Alt+F4 (it is not yet active):
    # it is asked again every few seconds while the program runs.
    for attempt in $(seq 150); do
        if ((attempt % 30 == 1)); then
            xdotool windowactivate --sync "$1" key alt+F4 2>/dev/null || xdotool key alt+F4
        fi
        kill -0 "$2" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$2" 2>/dev/null; then
        echo "the program did not end when its window was closed" >&2
        return 1
    fi
    wait "$2"
}

# With KORVAN_SCREENSHOTS=FOLDER, a picture of the screen there as NAME.png.
screenshot() {
    if [ -n "${KORVAN_SCREENSHOTS:-}" ]; then
        sleep 0.5
        import -window root "$KORVAN_SCREENSHOTS/$1.png" 2>/dev/null || true
    fi
}
