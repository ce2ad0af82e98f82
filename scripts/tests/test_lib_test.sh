#!/usr/bin/env bash
# Tests of scripts/test-lib.sh: the ctest filter shows failures and the summary only, and the
# fuzz runner runs its targets side by side, fails for a failing target and shows its log.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/test-lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
errors=0

expect() {  # expect <description> <command...>
    local what=$1
    shift
    if ! "$@"; then
        echo "FAILED: $what"
        errors=$((errors + 1))
    fi
}

# ---- ctest filter: 150 tests, so that the counters take one to three digits.
{
    echo "Test project /build/win"
    for i in $(seq 1 150); do
        printf '    Start %3d: Suite.Case%d\n' "$i" "$i"
        if [ "$i" = 120 ]; then
            printf '%3d/150 Test #%d: Suite.Case%d .....***Failed    0.20 sec\n' "$i" "$i" "$i"
            echo "case output: expected 0x80000000, got 0"
        else
            printf '%3d/150 Test #%d: Suite.Case%d ..........   Passed    0.01 sec\n' "$i" "$i" "$i"
        fi
    done
    echo ""
    echo "99% tests passed, 1 tests failed out of 150"
    echo ""
    echo "The following tests FAILED:"
    printf '\t120 - Suite.Case120 (Failed)\n'
} >"$work/ctest.log"
vy_ctest_filter <"$work/ctest.log" >"$work/filtered.log"
expect "no passed or started test is shown" bash -c "! grep -qE 'Passed|Start ' '$work/filtered.log'"
expect "the failed test's line is shown" grep -q '120/150 Test #120: Suite.Case120 .*Failed' "$work/filtered.log"
expect "the failed test's output is shown" grep -q 'case output: expected 0x80000000' "$work/filtered.log"
expect "the summary line is shown" grep -q '^99% tests passed, 1 tests failed out of 150$' "$work/filtered.log"
expect "the list of failed tests is shown" grep -q '120 - Suite.Case120 (Failed)' "$work/filtered.log"

# ---- fuzz runner: fake targets that wait until all of them have started (a run one after
# another would never get there), one of them failing.
fake_target() {  # fake_target <dir> <name> <exit code> <targets that must run at once>
    cat >"$1/$2" <<EOF
#!/usr/bin/env bash
echo "\$*" >"$1/$2.args"
touch "$1/$2.started"
for _ in \$(seq 1 600); do
    [ \$(ls "$1"/*.started | wc -l) -ge $4 ] && break
    sleep 0.1
done
[ \$(ls "$1"/*.started | wc -l) -ge $4 ] || { echo "ran alone"; exit 3; }
[ $3 = 0 ] || { echo "boom in $2"; exit $3; }
echo "Done 5 runs in 0 second(s)"
EOF
    chmod +x "$1/$2"
}

mkdir -p "$work/side" "$work/seeds/a"
fake_target "$work/side" fuzz_a 0 3
fake_target "$work/side" fuzz_b 1 3
fake_target "$work/side" fuzz_c 0 3
VY_FUZZ_JOBS=3 vy_run_fuzz_targets "$work/side" "$work/seeds" 60 >"$work/side.out"
status=$?
expect "a failing target fails the run" test "$status" = 1
expect "counts of passed and failed targets" test "$vy_fuzz_passed/$vy_fuzz_failed" = 2/1
expect "the failing target is named" grep -q '^fuzz_b: FAILED' "$work/side.out"
expect "the failing target's log tail is shown" grep -q 'boom in fuzz_b' "$work/side.out"
expect "the targets ran side by side" bash -c "! grep -q 'ran alone' '$work/side.out'"
expect "a passing target's summary is shown" grep -q '^fuzz_a: Done 5 runs' "$work/side.out"
expect "seeds are passed where they exist" grep -q "$work/seeds/a" "$work/side/fuzz_a.args"

# Four targets two at a time are two rounds: a budget of 60 s gives each 30 s.
mkdir -p "$work/budget"
for name in fuzz_1 fuzz_2 fuzz_3 fuzz_4; do fake_target "$work/budget" "$name" 0 0; done
VY_FUZZ_JOBS=2 VY_FUZZ_BUDGET_SECONDS=60 vy_run_fuzz_targets "$work/budget" "$work/seeds" 60 >"$work/budget.out"
expect "all targets pass" test "$?/$vy_fuzz_passed" = 0/4
expect "the budget shortens each target's time" grep -q -- '-max_total_time=30 ' "$work/budget/fuzz_3.args"

if [ "$errors" -gt 0 ]; then
    cat "$work/filtered.log" "$work/side.out"
    exit 1
fi
echo "script tests passed"
