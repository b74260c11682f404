#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 60). Any
# crash, leak, timeout or sanitizer report fails the run, and the input that
# caused it is printed in hex, ready to be turned into a regression test.
#   fuzz/run.sh [-j N] [--long] [SECONDS]
# By default the inputs are at most 64 KiB, grown from the compact seeds
# (master disks whose areas hold only their first sectors, data and user
# disks, several images in one file), which keeps each input cheap. --long
# runs on whole master disks and the longest tracks instead (65,535 records,
# tracks across the reader's block edges), with room for them. -j N runs N
# workers per target (libFuzzer's -fork), all growing one corpus. The
# default mode also runs fuzz_put, whose inputs are recipes of a master disk
# and of the edits put back into it.
set -euo pipefail
workers=0
mode=compact
while [ $# -gt 0 ]; do
    case $1 in
    -j) workers=$2; shift 2 ;;
    -j*) workers=${1#-j}; shift ;;
    --long) mode=long; shift ;;
    *) break ;;
    esac
done
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
if [ "$mode" = long ]; then
    seeds="$build/fuzz/seeds-long"
    max_len=1310720  # the longest seed, a track of 65,535 records, is about 1.29 MB
else
    seeds="$build/fuzz/seeds"
    max_len=65536
fi

cmake --workflow --preset fuzz >/dev/null

parallel=()
if [ "$workers" -gt 0 ]; then
    parallel=(-fork="$workers" -ignore_crashes=0)
fi

# fuzz_put reads a recipe, not an image: a few hundred bytes say it all.
targets=(fuzz_reader fuzz_extract)
if [ "$mode" = compact ]; then
    targets+=(fuzz_put)
fi

status=0
for target in "${targets[@]}"; do
    work="$build/work/$mode/$target"
    target_seeds=$seeds
    target_max_len=$max_len
    if [ "$target" = fuzz_put ]; then
        target_seeds="$build/fuzz/seeds-put"
        target_max_len=1024
    fi
    rm -rf "$work"
    mkdir -p "$work/corpus"
    echo "== $target ($mode, inputs up to $target_max_len bytes): ${seconds}s"
    # New inputs go to a work corpus of this run's own; the seeds stay as
    # generated.
    if ! (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -max_len="$target_max_len" -close_fd_mask=3 -print_final_stats=1 \
            -dict="$root/fuzz/d88.dict" -artifact_prefix="$work/" "${parallel[@]}" \
            "$work/corpus" "$target_seeds" >"$work/log.txt" 2>&1); then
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
