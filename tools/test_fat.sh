#!/usr/bin/env bash
# The tests on a real FAT file system: builds nothing, runs BUILD/tests/test_fat
# inside User-mode Linux against a 64 MiB FAT32 card and a sparse 6 GiB one
# (both with 4 KiB clusters), once with GNU coreutils and once with BusyBox;
# then the power cuts of tests/fileops/fat/power_cut.sh (BUILD/tests/power_cut_probe).
#   tools/test_fat.sh BUILD [KEY=VALUE...]   e.g. GTEST_FILTER=Fat.CaseOnly*
# Needs root: it downloads the packages, makes a private mount namespace and
# runs User-mode Linux as the unprivileged user nobody.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: test_fat.sh BUILD [KEY=VALUE...]}" && pwd)
shift

# Outside the repository, whose folders the user nobody may not be allowed
# to enter: the packages (kept for the next run) and a fresh work folder.
uml=${COMMANDER_UML_ROOT:-/var/tmp/commander-uml}
"$repo/tools/fat/make_uml_root.sh" "$uml"
work=$(mktemp -d /var/tmp/commander-fat.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The cards, formatted inside for each run (sparse: they take what is written).
truncate -s 64M "$work/card.img"
truncate -s 6G "$work/big.img"
cp "$build/tests/test_fat" "$build/tests/power_cut_probe" "$work/"
cp "$repo/tests/fileops/fat/power_cut.sh" "$repo/tests/fileops/fat/power_cut_init.sh" "$work/"
cp -r "$repo/res" "$work/"
cp "$repo/tests/fileops/fat/uml_init.sh" "$work/init.sh"
cp "$repo/tools/fat/run_uml.sh" "$work/"
gcc -O2 -Wall -Wextra -o "$work/without_xstate" "$repo/tools/fat/without_xstate.c"
chmod -R a+rX "$work"
chmod a+rx "$work/init.sh" "$work/test_fat" "$work/power_cut_probe" "$work/power_cut_init.sh" \
    "$work/without_xstate"
chown -R 65534:65534 "$work"

log="$build/fat-tests.log"
unshare --mount --propagation private bash -c '
    mount -t tmpfs -o size=320m tmpfs /dev/shm && chmod 1777 /dev/shm &&
    exec setpriv --reuid=65534 --regid=65534 --clear-groups \
        env TMPDIR=/dev/shm HOME=/dev/shm bash "$0/run_uml.sh" "$1" "$0" "$0/init.sh" "${@:2}"' \
    "$work" "$uml" "$@" | tee "$log"

cuts="$build/power-cut.log"
unshare --mount --propagation private bash -c '
    mount -t tmpfs -o size=320m tmpfs /dev/shm && chmod 1777 /dev/shm &&
    exec setpriv --reuid=65534 --regid=65534 --clear-groups \
        env TMPDIR=/dev/shm HOME=/dev/shm bash "$0/power_cut.sh" "$1" "$0"' \
    "$work" "$uml" | tee "$cuts"
grep -q '^fat stage: gnu=0 busybox=0' "$log"
grep -q '^power cut: failed=0' "$cuts"
