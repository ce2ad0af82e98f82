#!/usr/bin/env bash
# Installs what is missing, builds the Windows binaries and the native build, lists what
# was built, and runs the road demo (scripts/demo.sh): the provider against a simulated
# phone, the call flow printed step by step. Ends with the demo's exit code.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_root=${VY_BUILD_DIR:-$here/build}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" all
echo
echo "Built (Windows x64):"
find "$build_root/win" \( -name 'libvy_*.a' -o -name '*.exe' -o -name '*.tsp' -o -name '*.dll' \) \
    -not -path '*/CMakeFiles/*' -not -path '*/googletest/*' | sort | sed "s|^$build_root/||"
echo
exec bash "$here/scripts/demo.sh"
