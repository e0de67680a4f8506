#!/usr/bin/env bash
# Instruction count of one redraw of the main screen (14 rows in each panel),
# measured with callgrind on the second of two redraws.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target redraw_bench >/dev/null
out=$(mktemp)
cd "$root"
valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
    --toggle-collect=benchRedraw "$build/bench/redraw_bench" 2>/dev/null
total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
rm -f "$out"
echo "instructions for one redraw of the main screen: $total"
