#!/usr/bin/env bash
# Time ratios of the program's operations to the plain commands on the same
# files in the same run, each followed by sync as the program writes its
# changes to the device before it is done: deleting 10,000 selected files
# against rm -rf, copying 200 files of 1 MiB and 200 files of 1 KiB into a
# new folder against cp -r (median of ROUNDS rounds, 3 by default; the limit
# is 3 for each). Files live under /tmp.
#   bench/run_operations_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
rounds=${2:-3}
cmake -S "$root" -B "$build" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target operations_bench >/dev/null
cd "$root"
"$build/bench/operations_bench" "$rounds"
