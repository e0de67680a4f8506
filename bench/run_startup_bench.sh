#!/usr/bin/env bash
# Start to the first frame of the main screen with both panels on one
# directory of 100,000 entries, as a ratio to `ls -lU` of it (each process
# prints the median of 5 runs of both). Target: at most 0.6 of the baseline.
# With --baseline REV the program at that git revision (built by
# bench/build_baseline.sh) is measured in the same run, in turns with this
# tree (3 rounds), and the medians of both and their ratio are printed.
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
if [ -z "$baseline" ]; then
    (cd "$root" && "$build/bench/startup_bench" "$entries")
    exit 0
fi
base_src=$("$root/bench/build_baseline.sh" "$baseline" "$build-baseline" startup_bench)
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in 1 2 3; do
    line=$(cd "$base_src" && "$build-baseline/bench/startup_bench" "$entries")
    echo "baseline  $line"
    echo "baseline $line" >>"$results"
    line=$(cd "$root" && "$build/bench/startup_bench" "$entries")
    echo "this tree $line"
    echo "new $line" >>"$results"
done
# Medians of the start times and of the ratios to ls -lU.
awk '
    { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[$1, kv[1], ++n[$1, kv[1]]] = kv[2] + 0 } }
    function median(who, key,   k, m, a, i, j, t) {
        m = n[who, key]
        for (i = 1; i <= m; ++i) a[i] = v[who, key, i]
        for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return a[int((m + 1) / 2)]
    }
    END {
        bs = median("baseline", "start"); ns = median("new", "start")
        br = median("baseline", "ratio"); nr = median("new", "ratio")
        printf "median start: baseline %.1f ms, this tree %.1f ms: %.2f of the baseline\n", bs, ns, ns / bs
        printf "median ratio to ls -lU: baseline %.2f, this tree %.2f: %.2f of the baseline\n", br, nr, nr / br
    }' "$results"
