#!/usr/bin/env bash
# Counts, with callgrind, the instructions of whole d88cut runs: one on the
# sample master disk, and runs on files of 1 and of 64 blank high-density
# disks (about 1.28 MB each), whose cost should grow with the number of
# images, not with their bytes. Instruction counts repeat exactly for the
# same binary and input, whatever else the machine is doing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
command -v valgrind >/dev/null || { echo "bench: valgrind is needed" >&2; exit 1; }

cmake --preset default >/dev/null
cmake --build --preset default --target d88cut make_sample_image >/dev/null

work="$build/bench"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$build/tests/make_sample_image" master master.d88
"$build/tests/make_sample_image" hd 1 hd1.d88
"$build/tests/make_sample_image" hd 64 hd64.d88

count() {
    local image=$1 dir="$work/run-${1%.d88}"
    mkdir -p "$dir"
    (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        "$build/d88cut" "../$image" >/dev/null 2>callgrind.log) || true
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$dir/callgrind.log"
}

printf '%-34s %12s\n' "run" "instructions"
printf '%-34s %12s\n' "sample master disk (62 files)" "$(count master.d88)"
printf '%-34s %12s\n' "1 blank HD disk (1.28 MB)" "$(count hd1.d88)"
printf '%-34s %12s\n' "64 blank HD disks (82 MB)" "$(count hd64.d88)"
