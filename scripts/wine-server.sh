#!/usr/bin/env bash
# The project's wine prefix and its persistent wine server.
#   wine-server.sh init    create the prefix once, with the null graphics driver
#   wine-server.sh start   init, then start a persistent server
#   wine-server.sh stop    kill the server and wait for it to end
# The server and the system processes it starts keep the stderr of the process that
# started them, so everything here runs with all three standard streams on /dev/null;
# otherwise a reader of our output (ctest, ninja, CI) would never see end-of-file.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
quiet() { "$@" </dev/null >/dev/null 2>&1; }

# Set once the prefix exists and uses the null driver.
ready_mark="$WINEPREFIX/.vy-null-driver"

# Windows are created headless only by wine's null driver: without a graphics driver no
# top-level window is made. Test programs started side by side (ctest -j) may all find the
# prefix missing, so the first does the work under a lock and the others wait for it.
init_prefix() {
    [ -f "$ready_mark" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        [ -f "$ready_mark" ] && exit 0
        mkdir -p "$WINEPREFIX"
        [ -f "$WINEPREFIX/system.reg" ] || quiet wineboot -i
        quiet wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f || exit 1
        # The desktop process chose its driver when the prefix was made: the driver counts
        # only once that server has ended (bounded: -w waits for ever on a persistent server
        # left running).
        quiet timeout 60 wineserver -w
        touch "$ready_mark"
    ) 9>"$WINEPREFIX.lock"
}

case "${1:-}" in
    init)
        init_prefix || exit 1
        ;;
    start)
        init_prefix || exit 1
        quiet wineserver -p
        quiet wineboot
        # wineboot leaves the desktop process unstarted; the first program that needs it
        # starts it. When two programs need it at once (ctest -j), the second one's first
        # top-level window waited until the first program ended (a window test hung for
        # the whole run of a service test beside it). Made here, alone, the desktop is
        # there before any test starts.
        quiet wine rundll32.exe user32.dll,GetDesktopWindow
        ;;
    stop)
        quiet wineserver -k
        quiet wineserver -w
        ;;
    *)
        echo "usage: $0 init|start|stop" >&2
        exit 2
        ;;
esac
exit 0
