#!/usr/bin/env bash
# Speed on a FAT memory card (see bench/fat_bench.cpp): listing folders of
# 1,000 to 20,000 entries cold and warm against `ls -f`, and the time from
# "Copy >" to the first command of a copy of 10,000 files against `ls -lR`,
# inside User-mode Linux on a real vfat file system (as tools/test_fat.sh).
# Needs root; takes about 20 minutes (making the folders on the card and
# looking up 10,000 names in one FAT folder are slow: each lookup scans it).
#   bench/run_fat_bench.sh [BUILD_DIR] [SIZES...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
shift || true
cmake -S "$root" -B "$build" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target fat_bench >/dev/null

uml=${COMMANDER_UML_ROOT:-/var/tmp/commander-uml}
"$root/tools/fat/make_uml_root.sh" "$uml"
work=$(mktemp -d /var/tmp/commander-fat-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
truncate -s 512M "$work/card.img"
truncate -s 64M "$work/big.img"
cp "$build/bench/fat_bench" "$root/bench/fat_bench_init.sh" "$root/tools/fat/run_uml.sh" "$work/"
gcc -O2 -Wall -Wextra -o "$work/without_xstate" "$root/tools/fat/without_xstate.c"
chmod -R a+rX "$work"
chown -R 65534:65534 "$work"
# The kernel's command line splits at blanks: the sizes go with commas.
sizes="$*"
unshare --mount --propagation private bash -c '
    mount -t tmpfs -o size=320m tmpfs /dev/shm && chmod 1777 /dev/shm &&
    exec setpriv --reuid=65534 --regid=65534 --clear-groups \
        env TMPDIR=/dev/shm HOME=/dev/shm bash "$0/run_uml.sh" "$1" "$0" "$0/fat_bench_init.sh" \
        FAT_BENCH_SIZES="$2"' "$work" "$uml" "${sizes// /,}"
