#!/usr/bin/env bash
# Builds the benchmarks of bench/ against the program as it was at a git
# revision, for measuring today's code against it in the same run:
#   bench/build_baseline.sh REV DIR TARGET...
# The revision's sources go to DIR-src (with the current bench/ folder in
# place of its own), the build to DIR. Prints the source folder, which holds
# that revision's res/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=$1
dir=$2
shift 2
src="$dir-src"
# The archive's files carry the commit's time: a build of another revision
# in DIR would look newer than them and be kept. DIR is started anew then.
commit=$(git -C "$root" rev-parse "$rev^{commit}")
if [ "$(cat "$dir/.revision" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$dir"
fi
rm -rf "$src"
mkdir -p "$src"
git -C "$root" archive "$rev" | tar -x -C "$src"
rm -rf "$src/bench"
cp -r "$root/bench" "$src/bench"
cmake -S "$src" -B "$dir" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j2 --target "$@" >/dev/null
echo "$commit" >"$dir/.revision"
echo "$src"
