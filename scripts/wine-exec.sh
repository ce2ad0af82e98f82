#!/usr/bin/env bash
# Runs one Windows program under wine with the project's environment (ctest uses this as
# the cross-compiling emulator).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
# A test run without scripts/test.sh (ctest by hand) may find no prefix yet: window tests
# need it made with the null graphics driver.
[ -f "$WINEPREFIX/.vy-null-driver" ] || bash "$(dirname "${BASH_SOURCE[0]}")/wine-server.sh" init
# Without a preloader, wine64 maps its fixed shared-data page after the kernel has placed the
# program at random addresses; now and then that page is taken and wine ends at once with
# exit code 1 and no output. Without address randomisation the layout is the same every
# time and the page is free.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R wine "$@"
fi
exec wine "$@"
