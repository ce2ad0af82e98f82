#!/usr/bin/env bash
# Runs one Windows program under wine with the project's environment (ctest uses this as
# the cross-compiling emulator).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
exec wine "$@"
