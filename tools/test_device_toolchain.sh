#!/usr/bin/env bash
# Checks the toolchain for the oldest devices (tools/make_device_toolchain.sh)
# and the release 1 machine's BusyBox (tools/emulated_device/make_release1_machine.sh):
#   - a probe that shapes Devanagari with HarfBuzz and FreeType and draws it on
#     an SDL screen (tests/toolchain/ShapingProbe.cpp), built with the device
#     toolchain and run under qemu-mipsel-static -cpu 4Kc (MIPS32 release 1,
#     no FPU), prints exactly what the same probe built for the desktop with
#     Debian's libraries prints: a conjunct (क्ष), a vowel sign drawn before
#     its consonant (ि), the same glyphs at the same places, the same pixels;
#   - the census (tools/census_mips32.sh) finds no release 2 and no
#     floating-point instruction in the probe, in BusyBox and in the whole
#     of libjpeg and giflib;
#   - that BusyBox, on a release 1 core, extracts .zip, .tar, .tar.gz,
#     .tar.bz2 and .tar.xz archives as made by zip and GNU tar, byte for byte
#     (tools/check_busybox_archives.sh).
#
#   tools/test_device_toolchain.sh [--no-machine]
# With --no-machine the release 1 machine is neither built nor checked.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-release1"
MACHINE=1
[ "${1:-}" != "--no-machine" ] || MACHINE=0

phase_start=0
phase() { phase_start=$(date +%s); echo "== release 1: $*" >&2; }
phase_done() { echo "== release 1: $1 took $(($(date +%s) - phase_start)) s" >&2; }

phase "toolchain"
TOOLCHAIN="$("$ROOT/tools/make_device_toolchain.sh" | tail -n 1)"
phase_done "toolchain"
if [ "$MACHINE" = 1 ]; then
    phase "kernel and BusyBox"
    MACHINE_DIR="$("$ROOT/tools/emulated_device/make_release1_machine.sh" | tail -n 1)"
    phase_done "kernel and BusyBox"
fi

phase "shaping probe, desktop and device"
mkdir -p "$BUILD"
probe="$ROOT/tests/toolchain/ShapingProbe.cpp"
# shellcheck disable=SC2046
g++ -O2 -std=c++17 "$probe" $(pkg-config --cflags --libs harfbuzz freetype2 sdl) \
    -o "$BUILD/shaping_probe.desktop"
device_pc=(env PKG_CONFIG_LIBDIR="$TOOLCHAIN/sysroot/usr/lib/pkgconfig"
    PKG_CONFIG_SYSROOT_DIR="$TOOLCHAIN/sysroot" pkg-config --static)
# shellcheck disable=SC2046
"$TOOLCHAIN/bin/mipsel-linux-musl-g++" -O2 -std=c++17 "$probe" \
    $("${device_pc[@]}" --cflags --libs harfbuzz freetype2 sdl) -s -o "$BUILD/shaping_probe.device"

status=0
font="$ROOT/res/NotoSansDevanagari-Regular.ttf"
# A conjunct with a vowel sign, a space, and a vowel sign reordered before
# its consonant.
text="क्षि कि"
expected=$(SDL_VIDEODRIVER=dummy "$BUILD/shaping_probe.desktop" "$font" 16 "$text")
actual=$(SDL_VIDEODRIVER=dummy qemu-mipsel-static -cpu 4Kc "$BUILD/shaping_probe.device" "$font" 16 "$text") || {
    echo "test_device_toolchain: the device's probe failed (status $?)" >&2
    status=1
}
if [ "$actual" != "$expected" ]; then
    echo "test_device_toolchain: the device shapes or draws otherwise than the desktop" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    status=1
fi
# The desktop's shaping itself: the conjunct is one glyph, and the vowel
# sign comes first.
glyphs=$(head -n 1 <<<"$expected")
if [ "$glyphs" != "5 glyphs" ]; then
    echo "test_device_toolchain: the desktop shaped \"$text\" into $glyphs, not 5" >&2
    status=1
fi
phase_done "shaping probe"

phase "census"
# The picture libraries whole, not only what a program takes of them.
programs=("$BUILD/shaping_probe.device" "$TOOLCHAIN/sysroot/usr/lib/libjpeg.a"
    "$TOOLCHAIN/sysroot/usr/lib/libgif.a")
[ "$MACHINE" = 0 ] || programs+=("$MACHINE_DIR/busybox")
"$ROOT/tools/census_mips32.sh" "${programs[@]}" || status=1
phase_done "census"

if [ "$MACHINE" = 1 ]; then
    phase "BusyBox's unzip and tar"
    "$ROOT/tools/check_busybox_archives.sh" "$MACHINE_DIR/busybox" 4Kc || status=1
    phase_done "BusyBox's unzip and tar"
fi
exit "$status"
