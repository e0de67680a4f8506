#!/usr/bin/env bash
# Listing a folder of 20,000 entries (made here) in each order of the panels
# against the listing by name: median time, instructions of the listing
# (callgrind, the listing alone), entries looked up by the lister, and the
# stat calls the process makes for a listing (strace, less a run that does
# everything but list; one of them is opendir's own fstat of the folder).
#   run_sort_bench.sh [BUILD_DIR] [ENTRIES]   (ENTRIES: 20000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
count=${2:-20000}
# A build folder configured before (with -DCOMMANDER_BENCH=ON) is used as it is.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target sort_bench >/dev/null
bench=$build/bench/sort_bench

work=$(mktemp -d /tmp/sort-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dir"
"$bench" --make "$work/dir" "$count"

echo "== time ($count entries)"
"$bench" --time "$work/dir"

stats() {
    strace -f -qq -c -U calls -e trace=stat,lstat,newfstatat,statx,fstat -o "$work/strace" \
        "$bench" --list "$1" "$work/dir" >/dev/null
    awk '$1 ~ /^[0-9]+$/ && $2 != "total" { sum += $1 } END { print sum + 0 }' "$work/strace"
}
instructions() {
    valgrind --tool=callgrind --toggle-collect='CFileLister::list*' \
        --callgrind-out-file="$work/callgrind" "$bench" --list "$1" "$work/dir" >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind"
}

echo "== instructions and stat calls per listing"
base_stats=$(stats none)
printf '%-10s %14s %8s %12s %10s\n' order instructions ratio "stat calls" "per entry"
name_instr=
for order in name extension size date; do
    instr=$(instructions "$order")
    [ -n "$name_instr" ] || name_instr=$instr
    calls=$(( $(stats "$order") - base_stats ))
    awk -v o="$order" -v i="$instr" -v n="$name_instr" -v c="$calls" -v e="$count" \
        'BEGIN { printf "%-10s %14d %8.2f %12d %10.3f\n", o, i, i / n, c, c / e }'
done
