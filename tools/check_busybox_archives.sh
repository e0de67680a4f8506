#!/usr/bin/env bash
# Checks that a BusyBox for the device extracts every kind of archive the
# file manager offers to extract, with the applets the device's shell finds
# on its PATH, given the options the file manager gives them
# (src/fileops/Archive_utils): `unzip -o -q ARCHIVE -d FOLDER` for .zip and
# `tar --no-same-permissions -x[zjJ]of ARCHIVE -C FOLDER` for .tar, .tar.gz
# and .tgz, .tar.bz2 and .tar.xz. The archives
# are made on the build machine (zip, GNU tar) from a tree with nested
# folders, a name with spaces, an empty file and a binary one; BusyBox runs
# under qemu-mipsel-static, and what it extracts must equal the tree byte for
# byte.
#
#   tools/check_busybox_archives.sh BUSYBOX [QEMU_CPU]
#
# QEMU_CPU is the core it runs on (4Kc, MIPS32 release 1, by default).
set -euo pipefail

[ $# -ge 1 ] || {
    echo "usage: check_busybox_archives.sh BUSYBOX [QEMU_CPU]" >&2
    exit 2
}
BUSYBOX="$(realpath "$1")"
CPU="${2:-4Kc}"
for tool in zip tar gzip bzip2 xz qemu-mipsel-static; do
    command -v "$tool" >/dev/null || {
        echo "check_busybox_archives: $tool is missing (tools/setup.sh --test installs it)" >&2
        exit 1
    }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/game/saves/slot 1" "$tree/game/empty dir"
printf 'Read me.\n' >"$tree/game/readme.txt"
head -c 70000 /dev/urandom >"$tree/game/saves/slot 1/state.bin"
: >"$tree/game/saves/empty.sav"
(
    cd "$tree"
    zip -q -r "$work/a.zip" game
    tar -cf "$work/a.tar" game
    tar -czf "$work/a.tar.gz" game
    tar -cjf "$work/a.tar.bz2" game
    tar -cJf "$work/a.tar.xz" game
)

bb() { qemu-mipsel-static -cpu "$CPU" "$BUSYBOX" "$@"; }
applets=$(bb --list)
status=0
for applet in unzip tar; do
    grep -qx "$applet" <<<"$applets" || {
        echo "check_busybox_archives: $BUSYBOX has no $applet" >&2
        status=1
    }
done
[ "$status" = 0 ] || exit 1

# extract KIND COMMAND...: runs the command (which names FOLDER, the new
# folder to extract into), compares.
extract() {
    local kind=$1 out="$work/out-$1" word command=()
    shift
    for word in "$@"; do command+=("${word//FOLDER/$out}"); done
    set -- "${command[@]}"
    mkdir "$out"
    if ! bb "$@" >"$work/log" 2>&1; then
        echo "check_busybox_archives: $kind: busybox $* failed:" >&2
        cat "$work/log" >&2
        status=1
    elif ! diff -r "$tree" "$out" >&2; then
        echo "check_busybox_archives: $kind: what busybox $* extracted differs" >&2
        status=1
    else
        echo "check_busybox_archives: $kind ok" >&2
    fi
}
extract zip unzip -o -q "$work/a.zip" -d FOLDER
extract tar tar --no-same-permissions -xof "$work/a.tar" -C FOLDER
extract tar.gz tar --no-same-permissions -xzof "$work/a.tar.gz" -C FOLDER
extract tar.bz2 tar --no-same-permissions -xjof "$work/a.tar.bz2" -C FOLDER
extract tar.xz tar --no-same-permissions -xJof "$work/a.tar.xz" -C FOLDER
exit "$status"
