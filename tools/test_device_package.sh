#!/usr/bin/env bash
# Checks the package a device owner copies to the card, as the device would
# see it: tools/make_device_package.sh writes the archive, which is unpacked
# into an empty folder, and the program in it runs under qemu-mipsel-static
# on a MIPS32 release 1 core without an FPU (4Kc, the oldest devices'), with
# no sysroot (no -L): only the archive's own files are there for it.
#   1. The archive has the same bytes when built again in another folder.
#   2. It holds exactly the program, res/ and README.txt; the program is static.
#   3. With no video device the program ends with status 1 and exactly the
#      line "SDL_SetVideoMode failed: ..." on standard error.
#   4. With the dummy video driver, in a private mount namespace whose
#      /boot/local holds a few files, it lists /boot/local and is still
#      running a couple of seconds later with nothing on standard error.
# Needs root (the mount namespace). Exits non-zero when a check fails.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QEMU=qemu-mipsel-static
CPU=(-cpu 4Kc)
# What the program sees of the environment: nothing of the caller's display.
ENVIRONMENT=(env -i PATH=/usr/local/bin:/usr/bin:/bin)

passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

# Check 4, run inside the private mount namespace: $2 is the unpacked folder.
if [ "${1:-}" = "--in-namespace" ]; then
    package=$2
    # The memory card: a tmpfs on /boot with strictatime, so that the
    # program's reading of /boot/local shows as a new access time.
    [ -d /boot ] || mkdir /boot
    mount -t tmpfs -o size=16m,strictatime /dev/mmcblk0p1 /boot
    mkdir -p /boot/local/games /boot/local/music
    echo "first line" >/boot/local/notes.txt
    : >"/boot/local/a name with spaces.txt"
    listed_before=$(stat -c %x /boot/local)

    work=$(mktemp -d)
    cd "$package"
    "${ENVIRONMENT[@]}" SDL_VIDEODRIVER=dummy "$QEMU" "${CPU[@]}" ./commander >"$work/out" 2>"$work/err" &
    program=$!
    trap 'kill -KILL $program 2>/dev/null || true; wait $program 2>/dev/null || true; rm -rf "$work"' EXIT

    # Up to a minute (a loaded machine) for the program to list /boot/local.
    for _ in $(seq 600); do
        [ "$(stat -c %x /boot/local)" != "$listed_before" ] && break
        kill -0 $program 2>/dev/null || break
        sleep 0.1
    done
    if [ "$(stat -c %x /boot/local)" = "$listed_before" ]; then
        echo "program never listed /boot/local; standard error:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    # The main screen is up: it must keep running, quietly.
    sleep 2
    if ! kill -0 $program 2>/dev/null; then
        status=0
        wait $program || status=$?
        echo "program ended with status $status after listing /boot/local; standard error:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    if [ -s "$work/err" ]; then
        echo "program wrote to standard error:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    # SDL turns SIGTERM and SIGINT into a quit event, which the main screen
    # does not act on (only its Quit menu entry ends it): end it for good.
    kill -KILL $program
    exit 0
fi

command -v "$QEMU" >/dev/null || {
    echo "test_device_package: $QEMU is missing (tools/make_device_toolchain.sh installs it)" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

archive=$("$ROOT/tools/make_device_package.sh" | tail -n 1)

# 1. Same bytes from a second build folder (the program is built afresh there).
again="$ROOT/build-mipsel-again"
COMMANDER_MIPSEL_BUILD="$again" "$ROOT/tools/make_device_package.sh" "$work/again.tar.gz" >/dev/null
if cmp -s "$archive" "$work/again.tar.gz"; then
    pass "the archive has the same bytes when built again in another folder"
else
    fail "the archive differs when built again in $again"
fi

# 2. Exactly the program, its resources and the owner's text; nothing to load.
mkdir "$work/card"
tar -xzf "$archive" -C "$work/card"
expected="commander/
commander/README.txt
commander/commander
commander/res/
commander/res/DroidSansFallback.LICENSE
commander/res/DroidSansFallback.ttf
commander/res/NotoSansDevanagari-Regular.LICENSE
commander/res/NotoSansDevanagari-Regular.ttf
commander/res/NotoSansThai-Regular.LICENSE
commander/res/NotoSansThai-Regular.ttf
commander/res/Symbola_hint.LICENSE
commander/res/Symbola_hint.ttf
commander/res/background.png
commander/res/file.png
commander/res/folder.png
commander/res/up.png
commander/res/wy_scorpio.LICENSE
commander/res/wy_scorpio.ttf"
listing=$(tar -tzf "$archive")
if [ "$listing" = "$expected" ]; then
    pass "the archive holds one folder with the program, res/ and README.txt"
else
    fail "the archive holds:"$'\n'"$listing"
fi
package="$work/card/commander"
if mipsel-linux-gnu-readelf -lh "$package/commander" 2>/dev/null | grep -q 'INTERP\|DYN'; then
    fail "the program asks for a dynamic loader"
else
    pass "the program is a static executable"
fi

# 3. No video device: no display, and the framebuffer device is missing.
status=0
(cd "$package" && "${ENVIRONMENT[@]}" SDL_FBDEV=/nonexistent/fb0 "$QEMU" "${CPU[@]}" ./commander) \
    >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -eq 1 ] && [ ! -s "$work/out" ] &&
    [ "$(cat "$work/err")" = "SDL_SetVideoMode failed: No available video device" ]; then
    pass "with no video device the program says so and ends with status 1"
else
    fail "with no video device: status $status, standard error:"$'\n'"$(cat "$work/err")"
fi

# 4. The dummy video driver and a memory card with a few files.
if unshare --mount --propagation private -- "${BASH_SOURCE[0]}" --in-namespace "$package"; then
    pass "with the dummy video driver the program lists /boot/local and keeps running quietly"
else
    fail "with the dummy video driver the program did not keep running quietly"
fi

echo "device package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
