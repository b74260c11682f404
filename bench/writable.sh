#!/usr/bin/env bash
# Lists the writable objects of the tool's libraries (their .data and .bss
# symbols; tables that only the loader writes, in .data.rel.ro, are left
# out): the state that the code reaches by name rather than being handed.
# Usage: bench/writable.sh [BUILD]   (default: build, the test preset's)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
shopt -s nullglob
libraries=("$build"/tool/libd88cut_*.a)
[ ${#libraries[@]} -gt 0 ] || { echo "writable: no libraries in $build/tool; build the test preset first" >&2; exit 1; }
for library in "${libraries[@]}"; do
    objdump -t "$library" |
        awk -v part="$(basename "$library" .a)" \
            '/ O / && $4 ~ /^\.(data|bss)/ && $4 !~ /rel\.ro/ { print part ": " $NF }'
done | c++filt | sort
