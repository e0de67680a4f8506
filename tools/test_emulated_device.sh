#!/usr/bin/env bash
# Runs the device package on the emulated handheld (tools/emulated_device/)
# and drives it as its owner would: browsing with every button, copying onto
# the card and stopping a copy, the text viewer, a new folder typed on the
# on-screen keyboard, "Disk info", "Execute", a .zip extracted by BusyBox's
# unzip, a photo shown fitted to the screen, and "Quit"; then reads the card
# back from the host (tests/device/DeviceTest.cpp).
#
#   tools/test_emulated_device.sh [--trace] [--small] [--release1] [--old-kernel]
#                                 [PACKAGE.tar.gz] [gtest options...]
#
# PACKAGE defaults to build-mipsel/commander-mipsel.tar.gz, built by
# tools/make_device_package.sh when it is not there. The driver is built in
# build-native/; screenshots and the serial log go to build-native/device/.
# With --trace the program runs under strace on the device and its system
# calls are counted in build-native/device/trace.txt (for the table in the
# README). --small, --release1 and --old-kernel choose the machine
# (tools/emulated_device/prepare.sh says how); on the last two the test also
# runs machine_check there, directly and under old_kernel. A package built
# for release 2 stops at once on --release1 ("Illegal instruction"). Needs
# root (it may install packages).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-native"
WORK="$BUILD/device"

options=()
while [ $# -gt 0 ]; do
    case "$1" in
    --trace)
        options+=(--trace)
        export DEVICE_TRACE=1
        ;;
    --small) options+=("$1") ;;
    # The machines for the oldest devices, which carry machine_check (and
    # old_kernel): the test runs them there.
    --release1)
        options+=("$1")
        export DEVICE_RELEASE1=1
        ;;
    --old-kernel)
        options+=("$1")
        export DEVICE_OLD_KERNEL=1
        ;;
    *) break ;;
    esac
    shift
done
package="$ROOT/build-mipsel/commander-mipsel.tar.gz"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    package=$(realpath "$1")
    shift
fi
[ -f "$package" ] || package=$("$ROOT/tools/make_device_package.sh" | tail -n 1)

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target test_device >/dev/null

# The card's files besides the package: a folder and a letter to copy, a
# film big enough for a copy that lasts until it is stopped, a script, and in
# docs/sub an archive with nested folders (its tree stays in WORK/archive,
# to compare with what the device extracts) and a 2400x1800 photo in four
# coloured quarters (4.3 million pixels: more than the viewer decodes at
# full size, so libjpeg decodes it at half size).
rm -rf "$WORK"
mkdir -p "$WORK/files" "$WORK/archive"
(
    cd "$WORK/archive"
    mkdir -p "game/saves/slot 1" game/maps/empty
    printf 'Start with A.\n' >game/readme.txt
    head -c 300000 /dev/urandom >"game/saves/slot 1/state.bin"
    : >game/saves/empty.sav
    mkdir -p "$WORK/files/docs/sub"
    zip -q -r -X "$WORK/files/docs/sub/games.zip" game
)
convert -size 2400x1800 xc:white -fill red -draw 'rectangle 0,0 1199,899' \
    -fill lime -draw 'rectangle 1200,0 2399,899' -fill blue -draw 'rectangle 0,900 1199,1799' \
    -quality 90 "$WORK/files/docs/sub/photo.jpg"
(
    cd "$WORK/files"
    mkdir -p backup docs/sub
    printf 'Read me first.\n' >docs/readme.txt
    printf 'Deep inside.\n' >docs/sub/deep.txt
    head -c $((24 << 20)) /dev/urandom >docs/big.bin
    for i in $(seq 0 99); do printf 'line %03d\n' "$i"; done >letter.txt
    head -c $((96 << 20)) /dev/urandom >film.bin
    printf '#!/bin/sh\necho "script ran in $(pwd)"\npwd > ran.txt\nexit 3\n' >run.sh
)
"$ROOT/tools/emulated_device/prepare.sh" "${options[@]}" "$WORK" "$package" "$WORK/files"

status=0
COMMANDER_ROOT="$ROOT" DEVICE_WORK="$WORK" E2E_ARTIFACTS="$WORK" \
    "$BUILD/tests/test_device" "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "test_emulated_device: failed; the serial line is in $WORK/serial.log, the screens in $WORK" >&2
else
    # The disk images are big: keep them only for a failed run.
    rm -rf "$WORK/card.img" "$WORK/partition.img" "$WORK/from-card" "$WORK/files/film.bin" \
        "$WORK/files/docs/big.bin"
fi
exit "$status"
