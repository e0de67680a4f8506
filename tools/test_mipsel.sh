#!/usr/bin/env bash
# Cross-builds the program and its unit tests for the device's processor
# (32-bit little-endian MIPS) and runs the tests under qemu-user through
# ctest. Exits non-zero when any step or test fails.
#
# By default they are built as the device package's program is
# (tools/configure_device_build.sh: the release 1 toolchain, everything
# static), in build-mipsel/ (the folder tools/make_device_package.sh uses,
# so the program is built once), and run on a MIPS32 release 1 core without
# an FPU (qemu's 4Kc): an instruction the oldest devices lack fails the run.
# The program's instructions are then counted (tools/census_mips32.sh): none
# may be of release 2 or of the FPU.
#
# With --dynamic they are built with Debian's mipsel compilers against the
# shared libraries of a glibc sysroot instead, in build-mipsel-dynamic/, as
# a vendor's sysroot without static libraries needs; the sysroot comes from
# tools/make_mipsel_sysroot.sh, or COMMANDER_MIPSEL_SYSROOT names another.
# Other arguments are passed on to ctest, e.g.  tools/test_mipsel.sh -R Panel
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-mipsel"
DYNAMIC=0
if [ "${1:-}" = "--dynamic" ]; then
    BUILD="$ROOT/build-mipsel-dynamic"
    DYNAMIC=1
    shift
fi

phase_start=0
phase() { phase_start=$(date +%s); echo "== mipsel: $*" >&2; }
phase_done() { echo "== mipsel: $1 took $(($(date +%s) - phase_start)) s" >&2; }

phase "toolchain and configure in $BUILD"
if [ "$DYNAMIC" = 1 ]; then
    SYSROOT="$("$ROOT/tools/make_mipsel_sysroot.sh" | tail -n 1)"
    cmake -S "$ROOT" -B "$BUILD" \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mipsel-toolchain.cmake" \
        -DCOMMANDER_MIPSEL_SYSROOT="$SYSROOT" -DCOMMANDER_STATIC=OFF
else
    "$ROOT/tools/configure_device_build.sh" "$BUILD"
fi
phase_done "configure"

phase "build"
cmake --build "$BUILD" -j2
phase_done "build"

status=0
if [ "$DYNAMIC" = 0 ]; then
    phase "instructions of the program"
    "$ROOT/tools/census_mips32.sh" "$BUILD/commander" || status=$?
    phase_done "census"
fi

phase "tests under qemu"
(cd "$BUILD" && ctest --output-on-failure "$@") || status=$?
phase_done "tests"
exit "$status"
