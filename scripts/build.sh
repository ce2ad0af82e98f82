#!/usr/bin/env bash
# Builds the Windows x64 binaries (cross, into build/win) and the native sanitizer build of
# the platform-free libraries (into build/native). Usage: build.sh [win|native|all]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_root=${VY_BUILD_DIR:-$here/build}
what=${1:-all}
jobs=$(nproc)

build_win() {
    cmake -S "$here" -B "$build_root/win" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/env;VY_BUILD_DIR=$build_root;$here/scripts/wine-exec.sh" >/dev/null
    cmake --build "$build_root/win" -j "$jobs"
}

build_native() {
    CC=clang CXX=clang++ cmake -S "$here" -B "$build_root/native" -G Ninja \
        -DVY_NATIVE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build_root/native" -j "$jobs"
}

case "$what" in
    win) build_win ;;
    native) build_native ;;
    all) build_win; build_native ;;
    *) echo "usage: $0 [win|native|all]" >&2; exit 2 ;;
esac
