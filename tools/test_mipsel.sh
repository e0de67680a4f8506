#!/usr/bin/env bash
# Cross-builds the program and its unit tests for the device's processor
# (32-bit little-endian MIPS) in build-mipsel/ and runs the tests under
# qemu-user through ctest. Exits non-zero when any step or test fails.
#
# The sysroot comes from tools/make_mipsel_sysroot.sh (created once, then
# reused); set COMMANDER_MIPSEL_SYSROOT to use another one.
# Arguments are passed on to ctest, e.g.  tools/test_mipsel.sh -R Panel
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-mipsel"

phase_start=0
phase() { phase_start=$(date +%s); echo "== mipsel: $*" >&2; }
phase_done() { echo "== mipsel: $1 took $(($(date +%s) - phase_start)) s" >&2; }

phase "sysroot"
SYSROOT="$("$ROOT/tools/make_mipsel_sysroot.sh" | tail -n 1)"
phase_done "sysroot"

phase "configure and build in $BUILD"
cmake -S "$ROOT" -B "$BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mipsel-toolchain.cmake" \
    -DCOMMANDER_MIPSEL_SYSROOT="$SYSROOT"
cmake --build "$BUILD" -j2
phase_done "build"

phase "tests under qemu"
status=0
(cd "$BUILD" && ctest --output-on-failure "$@") || status=$?
phase_done "tests"
exit "$status"
