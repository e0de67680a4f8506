#!/usr/bin/env bash
# Start to the first frame of the main screen with both panels on one
# directory of 100,000 entries, as a ratio to `ls -lU` of it in the same run.
# Target: at most 0.6 of the baseline's ratio. With --baseline REV the
# program at that git revision (built by bench/build_baseline.sh) is measured
# in the same run.
# Usage: bench/run_startup_bench.sh [--baseline REV] [BUILD_DIR] [ENTRIES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
baseline=""
if [ "${1:-}" = "--baseline" ]; then
    baseline=$2
    shift 2
fi
build=${1:-$root/build-bench}
entries=${2:-100000}
cmake -S "$root" -B "$build" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target startup_bench >/dev/null
if [ -n "$baseline" ]; then
    base_src=$("$root/bench/build_baseline.sh" "$baseline" "$build-baseline" startup_bench)
    echo "baseline $baseline:"
    (cd "$base_src" && "$build-baseline/bench/startup_bench" "$entries")
fi
echo "this tree:"
(cd "$root" && "$build/bench/startup_bench" "$entries")
