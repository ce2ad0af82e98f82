#!/usr/bin/env bash
# Builds everything and runs every test: the Windows unit tests under wine, the native
# sanitizer unit tests, and each fuzz target for a bounded time. Exits non-zero when any
# test fails, hangs (per-test time-out) or crashes.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_root=${VY_BUILD_DIR:-$here/build}
fuzz_seconds=${VY_FUZZ_SECONDS:-60}
jobs=$(nproc)

bash "$here/scripts/install-deps.sh" || exit 1
bash "$here/scripts/build.sh" all || exit 1

failed=0
total_passed=0
total_failed=0

# Adds the counts of a ctest log's summary line to the totals.
count_ctest() {
    local line passed_pct total fails
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1)
    [ -n "$line" ] || return 0
    fails=$(sed -E 's/.* ([0-9]+) tests failed out of.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    total_failed=$((total_failed + fails))
    total_passed=$((total_passed + total - fails))
}

echo "== Windows tests under wine"
bash "$here/scripts/wine-server.sh" start
trap 'bash "$here/scripts/wine-server.sh" stop' EXIT
ctest --test-dir "$build_root/win" --timeout 120 -j "$jobs" --output-on-failure \
    2>&1 | tee "$build_root/win/ctest.log" | grep -vE '^ +(Start|[0-9]+/[0-9]+ Test) ' || true
grep -q '100% tests passed' "$build_root/win/ctest.log" || failed=1
count_ctest "$build_root/win/ctest.log"

echo "== Native sanitizer tests"
ctest --test-dir "$build_root/native" --timeout 120 -j "$jobs" --output-on-failure \
    2>&1 | tee "$build_root/native/ctest.log" | grep -vE '^ +(Start|[0-9]+/[0-9]+ Test) ' || true
grep -q '100% tests passed' "$build_root/native/ctest.log" || failed=1
count_ctest "$build_root/native/ctest.log"

echo "== Fuzz targets (${fuzz_seconds} s each)"
for target in "$build_root"/native/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$build_root/native/fuzz/corpus_$name"
    mkdir -p "$corpus"
    if "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build_root/native/fuzz/${name}-" \
        "$corpus" "$here/fuzz/seeds/${name#fuzz_}" >"$build_root/native/fuzz/$name.log" 2>&1; then
        echo "$name: $(grep -E '^Done [0-9]+ runs' "$build_root/native/fuzz/$name.log" | tail -n 1)"
        total_passed=$((total_passed + 1))
    else
        echo "$name: FAILED"; tail -n 40 "$build_root/native/fuzz/$name.log"
        total_failed=$((total_failed + 1))
        failed=1
    fi
done

echo "total: $total_passed passed, $total_failed failed"
exit $failed
