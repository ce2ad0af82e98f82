#!/usr/bin/env bash
# Builds the native benchmarks (optimised, no sanitizers) into build/bench and runs each.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build/bench" -G Ninja -DVY_NATIVE=ON \
    -DVY_SANITIZE=OFF -DVY_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/bench" -j "$(nproc)"
for b in "$here"/build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
