#!/usr/bin/env bash
# Builds everything and runs every test: the Windows unit tests under wine, the native
# sanitizer unit tests, and the fuzz targets side by side for a bounded time. Prints the
# failures and the summaries only. Exits non-zero when any test fails, hangs (per-test
# time-out) or crashes.
#   VY_FUZZ_SECONDS         seconds per fuzz target (default 60)
#   VY_FUZZ_JOBS            fuzz targets at once (default: processors, bounded by memory)
#   VY_FUZZ_BUDGET_SECONDS  wall time of the whole fuzz run (default 600)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_root=${VY_BUILD_DIR:-$here/build}
fuzz_seconds=${VY_FUZZ_SECONDS:-60}
jobs=$(nproc)

bash "$here/scripts/install-deps.sh" || exit 1
bash "$here/scripts/build.sh" all || exit 1

source "$here/scripts/test-lib.sh"

failed=0
total_passed=0
total_failed=0

# Adds the counts of a ctest log's summary line to the totals.
count_ctest() {
    local line total fails
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1)
    [ -n "$line" ] || return 0
    fails=$(sed -E 's/.* ([0-9]+) tests failed out of.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    total_failed=$((total_failed + fails))
    total_passed=$((total_passed + total - fails))
}

# Runs the tests of one build; only failures and the summary are shown, the whole output is
# kept in <build>/ctest.log.
run_ctest() {
    local dir=$1
    shift
    ctest --test-dir "$dir" --timeout 120 -j "$jobs" --output-on-failure --no-label-summary "$@" \
        2>&1 | tee "$dir/ctest.log" | vy_ctest_filter
    grep -q '100% tests passed' "$dir/ctest.log" || failed=1
    count_ctest "$dir/ctest.log"
}

echo "== Windows tests under wine"
bash "$here/scripts/wine-server.sh" start
trap 'bash "$here/scripts/wine-server.sh" stop' EXIT
run_ctest "$build_root/win"

echo "== Native sanitizer tests"
run_ctest "$build_root/native"

echo "== Fuzz targets (${fuzz_seconds} s each, side by side)"
vy_run_fuzz_targets "$build_root/native/fuzz" "$here/fuzz/seeds" "$fuzz_seconds" || failed=1
total_passed=$((total_passed + vy_fuzz_passed))
total_failed=$((total_failed + vy_fuzz_failed))

echo "total: $total_passed passed, $total_failed failed"
exit $failed
