#!/usr/bin/env bash
# Starts or stops the persistent wine server of the project's prefix.
#   wine-server.sh start   create the prefix once, then start a persistent server
#   wine-server.sh stop    kill the server and wait for it to end
# The server and the system processes it starts keep the stderr of the process that
# started them, so everything here runs with all three standard streams on /dev/null;
# otherwise a reader of our output (ctest, ninja, CI) would never see end-of-file.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
quiet() { "$@" </dev/null >/dev/null 2>&1; }

case "${1:-}" in
    start)
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            mkdir -p "$WINEPREFIX"
            quiet wineboot -i
            # No graphics driver: windows are created by the null driver, headless.
            quiet wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
            quiet wineserver -w
        fi
        quiet wineserver -p
        quiet wineboot
        ;;
    stop)
        quiet wineserver -k
        quiet wineserver -w
        ;;
    *)
        echo "usage: $0 start|stop" >&2
        exit 2
        ;;
esac
exit 0
