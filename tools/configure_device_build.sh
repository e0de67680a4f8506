#!/usr/bin/env bash
# Configures a build folder for the device's program as the package carries
# it: the release 1 toolchain (tools/make_device_toolchain.sh, built once and
# cached), everything static, texts and images through the program's own
# layer over FreeType and libpng, names shaped with HarfBuzz, and programs
# run under qemu-user on a MIPS32 release 1 core without an FPU (4Kc).
#
#   tools/configure_device_build.sh BUILD_DIR [cmake options...]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || {
    echo "usage: configure_device_build.sh BUILD_DIR [cmake options...]" >&2
    exit 2
}
BUILD=$1
shift

TOOLCHAIN="$("$ROOT/tools/make_device_toolchain.sh" | tail -n 1)"
cmake -S "$ROOT" -B "$BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mipsel-toolchain.cmake" \
    -DCOMMANDER_MIPSEL_SYSROOT="$TOOLCHAIN/sysroot" \
    -DCOMMANDER_MIPSEL_PREFIX="$TOOLCHAIN/bin/mipsel-linux-musl-" \
    -DCOMMANDER_QEMU_CPU=4Kc -DCOMMANDER_STATIC=ON -DCOMMANDER_OWN_TTF=ON "$@" >&2
