#!/usr/bin/env bash
# Runs the benchmarks. Usage: bench.sh [native|win]
#   native (default)  builds the native benchmarks (optimised, no sanitizers) into build/bench
#                     and runs each
#   win               builds the Windows benchmarks with the Windows build (into
#                     $VY_BUILD_DIR/win, default build/win) and runs each under wine
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-native}

bench_native() {
    CC=clang CXX=clang++ cmake -S "$here" -B "$here/build/bench" -G Ninja -DVY_NATIVE=ON \
        -DVY_SANITIZE=OFF -DVY_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$here/build/bench" -j "$(nproc)"
    for b in "$here"/build/bench/bench/bench_*; do
        [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        "$b"
    done
}

bench_win() {
    local build_root=${VY_BUILD_DIR:-$here/build}
    export VY_BUILD_DIR=$build_root
    if [ ! -f "$build_root/win/build.ninja" ]; then
        bash "$here/scripts/build.sh" win
    fi
    local targets
    targets=$(cd "$here/bench/win" && ls *_bench.cpp | sed 's/_bench\.cpp$//; s/^/bench_/')
    # shellcheck disable=SC2086
    cmake --build "$build_root/win" --target $targets
    # A wine server that runs already (for the tests) is left running; one started here is
    # stopped at the end. "wineserver -p" exits 2 while a server of the prefix is alive.
    local already=0
    if [ -f "$build_root/wineprefix/system.reg" ]; then
        (source "$here/scripts/wine-env.sh"; wineserver -p </dev/null >/dev/null 2>&1) || [ $? != 2 ] || already=1
    fi
    bash "$here/scripts/wine-server.sh" start
    if [ $already = 0 ]; then
        trap 'bash "$here/scripts/wine-server.sh" stop' EXIT
    fi
    for name in $targets; do
        echo "== $name"
        "$here/scripts/wine-exec.sh" "$build_root/win/bench/win/$name.exe" | tr -d '\r'
    done
}

case "$what" in
    native) bench_native ;;
    win) bench_win ;;
    *) echo "usage: $0 [native|win]" >&2; exit 2 ;;
esac
