#!/usr/bin/env bash
# Peak memory of the text viewer for 16 MiB files of four shapes, each viewed
# (built and drawn once) in a process of its own, printed as a ratio to the
# file's size. The shapes, 16,777,216 bytes each:
#   empty-lines   line feeds only: 16,777,216 lines of 0 characters
#   1-char-lines  "a\n" repeated: 8,388,608 lines of 1 character
#   80-byte-lines 79 'x' and a line feed, repeated: 209,715 lines and a
#                 final line cut short (no final line feed)
#   single-line   one line of 'x', no line feed at all
#
# Builds the benchmark first, with -DCOMMANDER_BENCH=ON, in the build folder
# given as the only argument (default build-bench/).
# Usage: bench/run_viewer_memory.sh [BUILD_DIR]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build-bench}"
SIZE=16777216

cmake -S "$ROOT" -B "$BUILD" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target viewer_memory >/dev/null
BENCH="$BUILD/bench/viewer_memory"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Repeats a text to exactly SIZE bytes.
repeat_to_size() {
    (yes "$1" || true) | head -c "$SIZE"
}
head -c "$SIZE" /dev/zero | tr '\0' '\n' >"$WORK/empty-lines"
repeat_to_size a >"$WORK/1-char-lines"
repeat_to_size "$(printf 'x%.0s' $(seq 79))" >"$WORK/80-byte-lines"
head -c "$SIZE" /dev/zero | tr '\0' 'x' >"$WORK/single-line"

# The viewer's font and images are found relative to the repository root.
cd "$ROOT"
for shape in empty-lines 1-char-lines 80-byte-lines single-line; do
    SDL_VIDEODRIVER=dummy "$BENCH" "$shape" "$WORK/$shape"
done
