# Sourced where one Wine session runs many programs, after its server is
# started: hold_wine_desktop makes the session's desktop and keeps it until
# the calling shell ends.
#
# Every window of a Wine session belongs to its desktop, a process of its own
# (explorer.exe /desktop). Left to itself the desktop closes a second after
# the last program using it ends, and the next program that makes a window
# starts it again and waits at most ten seconds for it. On a loaded machine
# that is too short: the program goes on without a desktop, gets no windows
# (not even Qt's hidden one that drives timers) and hangs. So the desktop is
# made once, before any test, and a program that only waits on its input
# keeps it in use. That input is a pipe of this shell's, which closes when the
# shell ends; the desktop is given no output to hold open either.
hold_wine_desktop() {
    coproc wine_desktop_holder { wine cmd.exe /c "set /p ignored=" >/dev/null 2>&1; }
    wineboot >/dev/null 2>&1 </dev/null
}
