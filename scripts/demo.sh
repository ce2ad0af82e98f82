#!/usr/bin/env bash
# The provider's road under wine: installs what is missing, builds the Windows binaries, and
# runs the road demo: a simulated snom phone and the provider QuellTAPIvox.tsp in a TSPI host
# of the demo's own. It prints the call flow step by step (the lines, a make call with its
# states, an incoming call answered, held, retrieved and transferred), each step with the
# TAPI events and what the phone did, once with the phone's callbacks and once from its SIP
# trace. Ends with 0, or with the demo's non-zero exit code after naming each step that failed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_root=${VY_BUILD_DIR:-$here/build}
export VY_BUILD_DIR=$build_root
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" win
cmake --build "$build_root/win" --target road_demo
bash "$here/scripts/wine-server.sh" start
trap 'bash "$here/scripts/wine-server.sh" stop' EXIT
set +e
bash "$here/scripts/wine-exec.sh" "$build_root/win/tests/tools/road_demo.exe" --gtest_brief=1 2>&1 |
    grep -v '^Running main() from'
code=${PIPESTATUS[0]}
set -e
if [ "$code" = 0 ]; then
    echo "road demo: every step held"
else
    echo "road demo: failed (exit code $code); each step that failed is named above (\"step: ...\")"
fi
exit "$code"
