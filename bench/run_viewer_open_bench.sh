#!/usr/bin/env bash
# CPU time of opening the text viewer on 16 MiB files, as a ratio to the CPU
# time of `wc -l` on the same file in the same run (median of 9 runs each).
# Target: at most 12 on empty lines, and no worse than the baseline on 80-byte
# lines and on one line. The shapes, 16,777,216 bytes each:
#   empty-lines   line feeds only
#   80-byte-lines 79 'x' and a line feed, repeated
#   single-line   one line of 'x', no line feed at all
# With --baseline REV the program at that git revision (built by
# bench/build_baseline.sh) is measured in the same run.
# Usage: bench/run_viewer_open_bench.sh [--baseline REV] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
baseline=""
if [ "${1:-}" = "--baseline" ]; then
    baseline=$2
    shift 2
fi
build=${1:-$root/build-bench}
size=16777216
cmake -S "$root" -B "$build" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target viewer_open_bench >/dev/null
base_src=""
if [ -n "$baseline" ]; then
    base_src=$("$root/bench/build_baseline.sh" "$baseline" "$build-baseline" viewer_open_bench)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c "$size" /dev/zero | tr '\0' '\n' >"$work/empty-lines"
(yes "$(printf 'x%.0s' $(seq 79))" || true) | head -c "$size" >"$work/80-byte-lines"
head -c "$size" /dev/zero | tr '\0' 'x' >"$work/single-line"

for shape in empty-lines 80-byte-lines single-line; do
    (cd "$root" && SDL_VIDEODRIVER=dummy "$build/bench/viewer_open_bench" "$shape" "$work/$shape")
    if [ -n "$baseline" ]; then
        (cd "$base_src" && SDL_VIDEODRIVER=dummy \
            "$build-baseline/bench/viewer_open_bench" "$shape (baseline)" "$work/$shape")
    fi
done
