#!/usr/bin/env bash
# Cross-builds the program and its unit tests for the device's processor
# (32-bit little-endian MIPS) and runs the tests under qemu-user through
# ctest. Exits non-zero when any step or test fails.
#
# By default everything is linked statically, as the device package's
# program is, in build-mipsel/ (the folder tools/make_device_package.sh
# uses, so the program is built once): qemu then runs the tests with no
# sysroot at all. With --dynamic they are linked against the sysroot's
# shared libraries instead, in build-mipsel-dynamic/, as a vendor's sysroot
# without static libraries needs.
#
# The sysroot comes from tools/make_mipsel_sysroot.sh (created once, then
# reused); set COMMANDER_MIPSEL_SYSROOT to use another one.
# Other arguments are passed on to ctest, e.g.  tools/test_mipsel.sh -R Panel
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-mipsel"
STATIC=ON
if [ "${1:-}" = "--dynamic" ]; then
    BUILD="$ROOT/build-mipsel-dynamic"
    STATIC=OFF
    shift
fi

phase_start=0
phase() { phase_start=$(date +%s); echo "== mipsel: $*" >&2; }
phase_done() { echo "== mipsel: $1 took $(($(date +%s) - phase_start)) s" >&2; }

phase "sysroot"
SYSROOT="$("$ROOT/tools/make_mipsel_sysroot.sh" | tail -n 1)"
phase_done "sysroot"

phase "configure and build in $BUILD"
cmake -S "$ROOT" -B "$BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mipsel-toolchain.cmake" \
    -DCOMMANDER_MIPSEL_SYSROOT="$SYSROOT" -DCOMMANDER_STATIC="$STATIC"
cmake --build "$BUILD" -j2
phase_done "build"

phase "tests under qemu"
status=0
(cd "$BUILD" && ctest --output-on-failure "$@") || status=$?
phase_done "tests"
exit "$status"
