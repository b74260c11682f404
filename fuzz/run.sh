#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 60) on its
# seed corpus, with inputs of up to MAX_LEN bytes (default 1,310,720: room
# for the seed with a track of 65,535 records, about 1.29 MB). Any crash, leak, timeout or sanitizer report fails the run,
# and the input that caused it is printed in hex, ready to be turned into a
# regression test. For a long run: fuzz/run.sh 3600, or run a target by hand
# (see the README).
#   fuzz/run.sh [SECONDS [MAX_LEN]]
set -euo pipefail
seconds=${1:-60}
max_len=${2:-1310720}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

cmake --workflow --preset fuzz >/dev/null

status=0
for target in fuzz_reader fuzz_extract; do
    work="$build/work/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus"
    echo "== $target: ${seconds}s"
    # New inputs go to the work corpus; the seeds stay as generated.
    if ! (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -max_len="$max_len" -close_fd_mask=3 -print_final_stats=1 \
            -dict="$root/fuzz/d88.dict" -artifact_prefix="$work/" \
            "$work/corpus" "$build/fuzz/seeds" >"$work/log.txt" 2>&1); then
        status=1
        tail -n 60 "$work/log.txt"
        for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
            [ -e "$artifact" ] || continue
            echo "-- $(basename "$artifact") ($(stat -c %s "$artifact") bytes):"
            od -An -tx1 -v "$artifact"
        done
    fi
    grep -E '^#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units|stat::average_exec_per_sec|cov:' \
        "$work/log.txt" | tail -n 3 || true
done
exit $status
