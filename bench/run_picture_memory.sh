#!/usr/bin/env bash
# Peak memory of the picture viewer, each case in a process of its own:
#   nothing        the viewer's program with no picture opened
#   small.jpg      320x240 JPEG
#   photo.jpg      4000x3000 JPEG (decoded at 1/4: 1000x750)
#   photo.png      4000x3000 PNG (averaged down by 3 while read: 1334x1000)
# Prints each case's peak over the baseline (extra) and the process's own
# peak (hwm), then the photo's hwm as a ratio to the hwm with nothing shown
# and its extra against the viewer's bound (4 MiB picture + 8 MiB decoder).
#
# Builds the benchmark first, with -DCOMMANDER_BENCH=ON, in the build folder
# given as the only argument (default build-bench/). Needs ImageMagick.
# Usage: bench/run_picture_memory.sh [BUILD_DIR]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build-bench}"
BOUND=$((12 * 1024 * 1024))

cmake -S "$ROOT" -B "$BUILD" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target picture_memory >/dev/null
BENCH="$BUILD/bench/picture_memory"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# A photo-like picture: two gradients crossed, with some noise so that the
# JPEG is as large as a camera's.
convert -size 4000x3000 gradient:navy-orange \( -size 4000x3000 gradient:red-cyan -rotate 90 \
    -resize 4000x3000! \) -compose blend -define compose:args=50 -composite \
    -attenuate 0.3 +noise Gaussian "$WORK/photo.ppm"
convert "$WORK/photo.ppm" -quality 90 "$WORK/photo.jpg"
convert "$WORK/photo.ppm" "$WORK/photo.png"
convert "$WORK/photo.ppm" -resize 320x240 -quality 90 "$WORK/small.jpg"
rm "$WORK/photo.ppm"

# The viewer's font and images are found relative to the repository root.
cd "$ROOT"
OUT="$WORK/out"
SDL_VIDEODRIVER=dummy "$BENCH" nothing | tee "$OUT"
for name in small.jpg photo.jpg photo.png; do
    SDL_VIDEODRIVER=dummy "$BENCH" "$name ($(stat -c %s "$WORK/$name") B)" "$WORK/$name" | tee -a "$OUT"
done
awk -v bound="$BOUND" '
    { for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[NR, kv[1]] = kv[2] } }
    END {
        printf "photo.jpg hwm / nothing hwm = %.2f;  photo.jpg extra / bound = %.2f;  ", \
            v[3, "hwm"] / v[1, "hwm"], v[3, "extra"] / bound
        printf "photo.png extra / bound = %.2f\n", v[4, "extra"] / bound
    }' "$OUT"
