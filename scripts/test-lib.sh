# Sourced by scripts/test.sh (and by its own tests in scripts/tests/): the filter of ctest's
# output and the parallel run of the fuzz targets.

# Copies ctest's output from stdin to stdout without the lines of tests that started or
# passed: what remains are the failures (their result lines and output), ctest's list of
# failed tests and its summary ("N% tests passed, N tests failed out of N").
vy_ctest_filter() {
    grep --line-buffered -vE '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' || true
}

# How many fuzz targets run at once: VY_FUZZ_JOBS, else one per processor, but no more than
# the memory holds at each target's RSS limit.
vy_fuzz_jobs() {
    local rss_mb=$1 processors available_mb by_memory
    if [ -n "${VY_FUZZ_JOBS:-}" ]; then
        echo "$VY_FUZZ_JOBS"
        return
    fi
    processors=$(nproc)
    available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null)
    by_memory=$(( ${available_mb:-0} / rss_mb ))
    if [ "$by_memory" -ge 1 ] && [ "$by_memory" -lt "$processors" ]; then
        echo "$by_memory"
    else
        echo "$processors"
    fi
}

# Runs every fuzz target (executable fuzz_*) of bin_dir side by side, each for seconds with
# its corpus beside it and its seeds from seeds_dir/<name without fuzz_>, and prints one line
# per target in name order; a failed target's line is followed by the tail of its log.
# VY_FUZZ_BUDGET_SECONDS (default 600) bounds the wall time of the whole run: when the
# targets need more rounds than that allows, each runs for a shorter time.
# Sets vy_fuzz_passed and vy_fuzz_failed; returns 1 when any target failed.
vy_run_fuzz_targets() {
    local bin_dir=$1 seeds_dir=$2 seconds=$3
    local rss_mb=2048 budget=${VY_FUZZ_BUDGET_SECONDS:-600}
    local jobs targets=() target name rounds log
    jobs=$(vy_fuzz_jobs "$rss_mb")
    [ "$jobs" -ge 1 ] || jobs=1
    for target in "$bin_dir"/fuzz_*; do
        [ -f "$target" ] && [ -x "$target" ] && targets+=("$target")
    done
    vy_fuzz_passed=0
    vy_fuzz_failed=0
    [ ${#targets[@]} -gt 0 ] || return 0
    rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
    if [ $((rounds * seconds)) -gt "$budget" ]; then
        seconds=$(( budget / rounds ))
        [ "$seconds" -ge 1 ] || seconds=1
    fi
    echo "(${#targets[@]} targets, $jobs at a time, ${seconds} s each)"

    for target in "${targets[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
        name=$(basename "$target")
        log="$bin_dir/$name.log"
        rm -f "$log.rc"
        (
            corpus="$bin_dir/corpus_$name"
            mkdir -p "$corpus"
            seeds=()
            [ -d "$seeds_dir/${name#fuzz_}" ] && seeds=("$seeds_dir/${name#fuzz_}")
            # The outer time-out ends a target that stops answering (libFuzzer's own -timeout
            # only covers one input).
            timeout --kill-after=10 $((seconds + 120)) "$target" -max_total_time="$seconds" -timeout=10 \
                -rss_limit_mb="$rss_mb" -artifact_prefix="$bin_dir/${name}-" "$corpus" "${seeds[@]}" \
                >"$log" 2>&1
            echo $? >"$log.rc"
        ) &
    done
    wait

    for target in "${targets[@]}"; do
        name=$(basename "$target")
        log="$bin_dir/$name.log"
        if [ "$(cat "$log.rc" 2>/dev/null)" = 0 ]; then
            echo "$name: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)"
            vy_fuzz_passed=$((vy_fuzz_passed + 1))
        else
            echo "$name: FAILED (exit code $(cat "$log.rc" 2>/dev/null || echo none))"
            tail -n 40 "$log"
            vy_fuzz_failed=$((vy_fuzz_failed + 1))
        fi
        rm -f "$log.rc"
    done
    [ "$vy_fuzz_failed" = 0 ]
}
