#!/usr/bin/env bash
# Counts whole d88cut runs: instructions with callgrind (repeatable for the
# same binary and input, whatever else the machine is doing) and system
# calls with strace, where it is installed. The runs: the sample master disk,
# cut plainly into an empty folder, over an earlier cut of it and with
# --salvage, alone and of two dumps of it, and a merge of those two; 1 and
# 64 blank high-density disks (about 1.28 MB each), whose cost should grow
# with the number of images, not with their bytes; a listing (as records
# and as JSON) and a put of the sample; and 1 and 64 master disks whose
# every track entry points at one track of 65,535 records with the sectors
# read last, the most a lookup can be made to pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-demo"
command -v valgrind >/dev/null || { echo "bench: valgrind is needed" >&2; exit 1; }

cmake --preset demo >/dev/null
cmake --build --preset demo --target d88cut make_sample_image >/dev/null

work="$build/bench"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$build/imagebuilder/make_sample_image" master master.d88
"$build/imagebuilder/make_sample_image" hd 1 hd1.d88
"$build/imagebuilder/make_sample_image" hd 64 hd64.d88
"$build/imagebuilder/make_sample_image" worst 1 worst1.d88
"$build/imagebuilder/make_sample_image" worst 64 worst64.d88

# The folder of a put: the sample's files, MA007 one byte shorter, so that
# its table changes.
mkdir -p put-files
(cd put-files && "$build/d88cut" ../master.d88 >/dev/null)
head -c "$(($(stat -c %s put-files/MA007) - 1))" put-files/MA007 >put-files/MA007.short
mv put-files/MA007.short put-files/MA007

# A second dump of the sample, for a salvage and a merge of two dumps.
cp master.d88 master-again.d88

# A folder that holds an earlier cut of the sample, for a cut over it.
mkdir -p earlier
(cd earlier && "$build/d88cut" ../master.d88 >/dev/null)

# Each run in a fresh folder of its own, since a run writes its files there;
# with `over` set, the folder first holds the earlier cut.
over=""
fresh() {
    local dir="$work/run-$1"
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ -n "$over" ]; then
        cp earlier/* "$dir"
    fi
    echo "$dir"
}

# instructions FILE [OPTION...]
instructions() {
    local dir file=$1
    shift
    dir=$(fresh "$file")
    (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        "$build/d88cut" "$@" "$work/$file" >/dev/null 2>callgrind.log) || true
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$dir/callgrind.log"
}

# system_calls FILE [OPTION...]
system_calls() {
    command -v strace >/dev/null || { echo "-"; return; }
    local dir file=$1
    shift
    dir=$(fresh "$file")
    (cd "$dir" && strace -c -f -o strace.log "$build/d88cut" "$@" "$work/$file" >/dev/null 2>&1) || true
    awk '$NF == "total" { print $4 }' "$dir/strace.log"
}

# row NAME FILE [OPTION...]
row() {
    local name=$1
    shift
    printf '%-44s %14s %13s\n' "$name" "$(instructions "$@")" "$(system_calls "$@")"
}

printf '%-44s %14s %13s\n' "run" "instructions" "system calls"
row "sample master disk (62 files)" master.d88
over=1
row "the same, over an earlier cut" master.d88
over=""
row "--salvage of the sample master disk" master.d88 --salvage
row "--list of the sample master disk" master.d88 --list
row "--list --json of the sample master disk" master.d88 --list --json
row "--put into the sample, one item changed" master.d88 --put=new.d88 -d "$work/put-files"
row "--salvage of two dumps of the sample" master.d88 --salvage "$work/master-again.d88"
row "--merge of two dumps of the sample" master.d88 --merge=new.d88 "$work/master-again.d88"
row "1 blank HD disk (1.28 MB)" hd1.d88
row "64 blank HD disks (82 MB)" hd64.d88
row "1 master, one track of 65,535 records" worst1.d88
row "64 such masters" worst64.d88
