#!/usr/bin/env bash
# Instructions (callgrind) for redraws of the main screen and for cursor keys
# in a directory of 100,000 entries, against the targets:
#   warm redraw, 14 rows each side   <= 400,000 (short and "entry number"
#                                       names), <= 500,000 (66 characters)
#   first frame                      <= half of the baseline's
#   Down key at 100,000 entries      <= 350,000; a page <= 700,000
# With --baseline REV the same cases are measured on the program at that git
# revision (built by bench/build_baseline.sh) in the same run, and each line
# shows the ratio to it.
# Usage: bench/run_redraw_bench.sh [--baseline REV] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
baseline=""
if [ "${1:-}" = "--baseline" ]; then
    baseline=$2
    shift 2
fi
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target redraw_bench >/dev/null
base_src=""
if [ -n "$baseline" ]; then
    base_src=$("$root/bench/build_baseline.sh" "$baseline" "$build-baseline" redraw_bench)
fi

# Instructions of benchMeasured in one run: count SOURCE_DIR BINARY ARGS...
count() {
    local dir=$1 binary=$2 out
    shift 2
    out=$(mktemp)
    (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
        --toggle-collect=benchMeasured "$binary" "$@" >/dev/null 2>&1)
    callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
    rm -f "$out"
}

printf '%-34s %14s %10s %14s %8s\n' case instructions target baseline ratio
run() {
    local label=$1 target=$2 now base ratio
    shift 2
    now=$(count "$root" "$build/bench/redraw_bench" "$@")
    base="-"
    ratio="-"
    # A revision without the fallback fonts has no Chinese names to compare.
    if [ -n "$baseline" ] && [ "$label" = "${label%Chinese names}" ]; then
        base=$(count "$base_src" "$build-baseline/bench/redraw_bench" "$@")
        ratio=$(awk -v a="$now" -v b="$base" 'BEGIN { printf "%.2f", a / b }')
    fi
    printf '%-34s %14s %10s %14s %8s\n' "$label" "$now" "$target" "$base" "$ratio"
}
run "warm redraw, short names" 400000 warm short
run "warm redraw, \"entry number\" names" 400000 warm entry
run "warm redraw, 66-character names" 500000 warm long
run "first frame, short names" "half" first short
run "first frame, \"entry number\" names" "half" first entry
run "first frame, 66-character names" "half" first long
run "warm redraw, Chinese names" "-" warm chinese
run "first frame, Chinese names" "-" first chinese
run "Down key at 100,000 entries" 350000 down
run "page down at 100,000 entries" 700000 page
