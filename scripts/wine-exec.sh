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
wine=(wine)
if setarch "$(uname -m)" -R true 2>/dev/null; then
    wine=(setarch "$(uname -m)" -R wine)
fi
# The program writes to files of its own, which are streamed to our output until it ends. A
# wine system process the program starts keeps the program's standard handles: the desktop
# process, which ends a second after its last user and is started again by the next program
# that makes a window, lives on as long as other programs use it. Were the handles our pipe,
# its reader (ctest, a demo's filter) would wait for end-of-file until then: a window test
# that passed in milliseconds sat out its time-out while other window tests kept starting.
output=$(mktemp -d "${TMPDIR:-/tmp}/vy-wine-exec.XXXXXX") || exit 1
trap 'rm -rf "$output"' EXIT
: >"$output/stdout"
: >"$output/stderr"
exec 3<&0
"${wine[@]}" "$@" <&3 3<&- >"$output/stdout" 2>"$output/stderr" &
program=$!
exec 3<&-
tail -s 0.1 -n +1 -f --pid="$program" "$output/stderr" >&2 &
errors=$!
tail -s 0.1 -n +1 -f --pid="$program" "$output/stdout"
wait "$errors"
wait "$program"
