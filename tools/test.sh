#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the unit tests, natively;
#   2. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#      and those that hand names of every kind to SDL_ttf under valgrind (its
#      libraries are not built with the sanitizers);
#   3. the end-to-end tests: the real program in Xvfb on a simulated memory card;
#   4. the file operations on real FAT cards, inside User-mode Linux, with GNU
#      coreutils and with BusyBox, and power cuts during and right after a copy
#      and an extraction;
#   5. the unit tests built as the device's program is (the release 1
#      toolchain: MIPS32 release 1, no FPU, musl, static), under qemu on a
#      release 1 core without an FPU (4Kc), with the census of the program's
#      instructions; a probe that shapes Devanagari on that core as the
#      desktop does; and the device package, its program started under qemu;
#   6. the device package on the emulated handheld (a whole MIPS machine in
#      qemu with a framebuffer, a FAT card and BusyBox), driven by its keys:
#      on Debian's kernel; on the oldest handheld's (a release 1 core without
#      an FPU, 32 MiB, a kernel and BusyBox built for it); and on Debian's
#      kernel with 32 MiB and no FPU, where a launcher refuses every system
#      call newer than Linux 2.6.24 to the program and its commands.
# Needs root for the package installs and the private mount namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

step "Installing packages"
tools/setup.sh --test

step "Unit tests"
tools/build.sh build-native
(cd build-native && ctest --output-on-failure -j"$jobs")

step "Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
tools/build.sh build-asan -DCOMMANDER_SANITIZE=ON
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs")

step "Tests that draw names of every kind, under valgrind"
# Names that end inside a UTF-8 sequence make SDL_ttf read past a text that
# is not followed by zero bytes; valgrind sees it inside the library.
for run in "test_commander WholeScreen*:CCommanderTest.*" \
    "test_core SDL_utilsTest.*" \
    "test_text CTextCache*:FallbackFonts*:DotsAndMarks*:Itemize_utils*" \
    "test_windows ViewerTest.Rows*:ViewerTest.Title*:DialogTest.*:KeyboardTest.*"; do
    set -- $run
    SDL_VIDEODRIVER=dummy valgrind -q --error-exitcode=1 --leak-check=no \
        "build-native/tests/$1" --gtest_filter="$2" --gtest_brief=1
done

step "End-to-end tests"
tests/e2e/run_e2e.sh build-native

step "File operations on FAT cards, inside User-mode Linux"
tools/test_fat.sh build-native

step "Unit tests for the device's core (MIPS32 release 1, no FPU) under qemu"
tools/test_mipsel.sh

step "Shaping on the device's core as on the desktop; the census of BusyBox for the oldest handheld"
tools/test_device_toolchain.sh

step "Device package for mipsel under qemu"
tools/test_device_package.sh

step "Device package on the emulated handheld"
tools/test_emulated_device.sh build-mipsel/commander-mipsel.tar.gz

step "Device package on the oldest handheld: release 1 core, no FPU, 32 MiB"
tools/test_emulated_device.sh --release1 build-mipsel/commander-mipsel.tar.gz

step "Device package on Linux 2.6.24's system calls, 32 MiB, no FPU"
tools/test_emulated_device.sh --old-kernel build-mipsel/commander-mipsel.tar.gz
