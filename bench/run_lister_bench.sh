#!/usr/bin/env bash
# Listing speed of the directory lister against `ls -lU` (ratio; 1.0 = same speed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target lister_bench >/dev/null
"$build/bench/lister_bench" "${@:2}"
