#!/usr/bin/env bash
# Prepares the emulated handheld: QEMU's Malta board (32-bit little-endian
# MIPS) with Debian 12's Malta kernel, BusyBox as the system's commands and a
# FAT32 memory card holding the device package.
#
#   tools/emulated_device/prepare.sh [OPTIONS] DIR PACKAGE.tar.gz [FILES]
#
# writes into DIR:
#   vmlinuz      the kernel
#   initrd.gz    the first process (init), BusyBox, /etc/fb.modes and the
#                disk and FAT modules
#   card.img     a 320 MiB disk with one FAT32 partition (from sector 2048):
#                the unpacked package in commander/, and the contents of the
#                folder FILES, if given, at the top
# tools/emulated_device/start.sh DIR then boots it. With --trace, the
# initramfs also holds strace (and the C library it needs), under which the
# guest's "launch" starts the program (Debian's strace, release 2: not on
# the --release1 machine). Other options:
#   --small       32 MiB of memory (with nokaslr) and a 24Kc core, which has
#                 no FPU (the kernel emulates one), instead of 256 MiB and
#                 QEMU's default core
#   --release1    the oldest handheld: a MIPS32 release 1 core without an FPU
#                 (4Kc) and 32 MiB, with the kernel and BusyBox built for it
#                 (make_release1_machine.sh) in place of Debian's
#   --old-kernel  the program is started through old_kernel (old_kernel.c
#                 here), so that it and its children get ENOSYS for every
#                 system call newer than Linux 2.6.24; on Debian's kernel
#                 the machine is the --small one, with the BusyBox of
#                 --release1 (Debian's calls pipe2, which fails there)
# With --release1 or --old-kernel the initramfs also holds machine_check
# (machine_check.c here), built with the device toolchain: run on the
# serial line, it sets the handheld's screen mode and checks the shell,
# floating point, pipe and pipe2.
# The machine's core, memory and kernel arguments go to DIR/machine.env,
# which start.sh reads.
#
# The kernel and BusyBox are Debian's mipsel packages, fetched once with
# apt-get download into ${XDG_CACHE_HOME:-~/.cache}/commander/emulated-device-N
# (later runs use them offline). apt reads its package lists for mipsel into
# that folder too, so the machine's own apt and dpkg set-up stay as they are.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
HOST_PACKAGES=(qemu-system-mips mtools dosfstools fdisk kmod cpio gzip)
# The modules the card needs (disk controller, FAT, the code pages of its
# names); each comes after those it depends on, which are added on the way.
MODULES=(ata_piix vfat nls_cp437 nls_ascii)
# Bump when what the cache holds changes.
FORMAT=1
CARD_MIB=320
PARTITION_START=2048

log() { echo "emulated_device: $*" >&2; }

TRACE=0
RELEASE1=0
SMALL=0
OLD_KERNEL=0
while [ $# -gt 0 ]; do
    case "$1" in
    --trace) TRACE=1 ;;
    --release1) RELEASE1=1 ;;
    --small) SMALL=1 ;;
    --old-kernel) OLD_KERNEL=1 ;;
    *) break ;;
    esac
    shift
done
[ $# -ge 2 ] || {
    sed -n '2,/^set -e/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
}
if [ "$TRACE" = 1 ] && [ "$RELEASE1" = 1 ]; then
    log "--trace needs Debian's strace, which a release 1 core cannot run: not with --release1"
    exit 2
fi
OUT="$(realpath -m "$1")"
PACKAGE="$(realpath "$2")"
FILES="${3:+$(realpath "$3")}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# --- host tools --------------------------------------------------------------
missing=()
for pkg in "${HOST_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
fi

# --- kernel, modules and BusyBox, cached ---------------------------------------
HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/commander/emulated-device-$FORMAT"
mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
flock 9
# apt with its package lists for mipsel in the cache, not in the machine's.
apt_mipsel=(-o APT::Architectures::=mipsel
    -o Dir::State::Lists="$CACHE/apt/lists" -o Dir::Cache="$CACHE/apt"
    -o Dir::Cache::archives="$CACHE/apt/archives" -o APT::Sandbox::User=root)
# The release 1 machine has its own kernel and BusyBox.
if [ "$RELEASE1" = 0 ] && [ ! -f "$CACHE/complete" ]; then
    rm -rf "$CACHE/parts"
    mkdir -p "$CACHE/apt/lists/partial" "$CACHE/apt/archives/partial" "$CACHE/parts/modules"
    log "fetching Debian's mipsel Malta kernel and busybox-static"
    apt-get "${apt_mipsel[@]}" update -qq >&2
    image=$(apt-cache "${apt_mipsel[@]}" depends linux-image-4kc-malta:mipsel |
        sed -n 's/^ *Depends: \(linux-image-[0-9].*-4kc-malta\):mipsel$/\1/p' | head -n 1)
    [ -n "$image" ] || {
        log "no linux-image-*-4kc-malta for mipsel in the package lists"
        exit 1
    }
    download="$(mktemp -d)"
    trap 'rm -rf "$download"' EXIT
    (cd "$download" && apt-get "${apt_mipsel[@]}" download "$image:mipsel" busybox-static:mipsel >&2)
    for deb in "$download"/*.deb; do dpkg -x "$deb" "$download/root"; done
    version=$(ls "$download/root/lib/modules")
    cp "$download/root/boot/vmlinuz-$version" "$CACHE/parts/vmlinuz"
    cp "$download/root/bin/busybox" "$CACHE/parts/busybox"
    # Each module after the ones it depends on.
    added=" "
    add_module() {
        local name=$1 file dep
        case "$added" in *" $name "*) return ;; esac
        file=$(find "$download/root/lib/modules/$version" -name "$name.ko" | head -n 1)
        [ -n "$file" ] || {
            log "module $name missing from $image"
            exit 1
        }
        for dep in $(modinfo -F depends "$file" | tr ',' ' '); do add_module "$dep"; done
        cp "$file" "$CACHE/parts/modules/"
        echo "$name.ko" >>"$CACHE/parts/modules.order"
        added="$added$name "
    }
    : >"$CACHE/parts/modules.order"
    for module in "${MODULES[@]}"; do add_module "$module"; done
    printf '%s\n' "$image" "$(basename "$download"/busybox-static_*.deb)" >"$CACHE/parts/versions"
    rm -rf "$CACHE/apt/archives" "$download"
    trap - EXIT
    touch "$CACHE/complete"
fi
if [ "$TRACE" = 1 ] && [ ! -f "$CACHE/strace/complete" ]; then
    log "fetching strace and the C library for mipsel"
    rm -rf "$CACHE/strace"
    mkdir -p "$CACHE/strace/root" "$CACHE/apt/lists/partial" "$CACHE/apt/archives/partial"
    [ -n "$(ls "$CACHE/apt/lists"/*mipsel_Packages* 2>/dev/null)" ] ||
        apt-get "${apt_mipsel[@]}" update -qq >&2
    (cd "$CACHE/strace" && apt-get "${apt_mipsel[@]}" download strace:mipsel libc6:mipsel >&2)
    for deb in "$CACHE/strace"/*.deb; do dpkg -x "$deb" "$CACHE/strace/root"; done
    rm -f "$CACHE/strace"/*.deb
    touch "$CACHE/strace/complete"
fi
flock -u 9

# --- initramfs -----------------------------------------------------------------
mkdir -p "$OUT"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/bin" "$root/etc/device" "$root/lib/modules"
install -m 0755 "$HERE/init" "$root/init"
install -m 0644 "$HERE/fb.modes" "$root/etc/fb.modes"
if [ "$RELEASE1" = 1 ]; then
    # Its kernel has every driver built in: no modules.
    release1="$("$HERE/make_release1_machine.sh" | tail -n 1)"
    install -m 0755 "$release1/busybox" "$root/bin/busybox"
    cp "$release1/vmlinux" "$OUT/vmlinuz"
    : >"$root/etc/device/modules"
    printf 'CPU=4Kc\nMEMORY=32\nAPPEND=\n' >"$OUT/machine.env"
    versions="the release 1 kernel and BusyBox of $release1"
else
    install -m 0755 "$CACHE/parts/busybox" "$root/bin/busybox"
    cp "$CACHE/parts/modules/"*.ko "$root/lib/modules/"
    cp "$CACHE/parts/modules.order" "$root/etc/device/modules"
    cp "$CACHE/parts/vmlinuz" "$OUT/vmlinuz"
    versions="$(tr '\n' ' ' <"$CACHE/parts/versions")"
    if [ "$OLD_KERNEL" = 1 ]; then
        # Debian's BusyBox has glibc 2.36, whose pipe() calls pipe2 without
        # a fallback: under old_kernel its shell could not make a pipe.
        release1="$("$HERE/make_release1_machine.sh" --busybox-only | tail -n 1)"
        install -m 0755 "$release1/busybox" "$root/bin/busybox"
        versions="$(head -n 1 "$CACHE/parts/versions"), the BusyBox of $release1"
    fi
    if [ "$SMALL" = 1 ] || [ "$OLD_KERNEL" = 1 ]; then
        printf 'CPU=24Kc\nMEMORY=32\nAPPEND=nokaslr\n' >"$OUT/machine.env"
    else
        rm -f "$OUT/machine.env"
    fi
fi
if [ "$RELEASE1" = 1 ] || [ "$OLD_KERNEL" = 1 ]; then
    # Built for release 1 with the device toolchain, so they run on every core.
    toolchain="$("$HERE/../make_device_toolchain.sh" | tail -n 1)"
    device_cc=("$toolchain/bin/mipsel-linux-musl-gcc" -static -Os -s -Wall -Wextra)
    "${device_cc[@]}" -o "$root/bin/machine_check" "$HERE/machine_check.c"
    [ "$OLD_KERNEL" = 0 ] || "${device_cc[@]}" -o "$root/bin/old_kernel" "$HERE/old_kernel.c"
fi
if [ "$TRACE" = 1 ]; then
    install -m 0755 "$CACHE/strace/root/usr/bin/strace" "$root/bin/strace"
    cp -a "$CACHE/strace/root/lib" "$root/"
fi
(cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1) >"$OUT/initrd.gz"

# --- memory card ---------------------------------------------------------------
card="$OUT/card.img"
rm -f "$card"
truncate -s "${CARD_MIB}M" "$card"
echo "start=$PARTITION_START, type=c" | sfdisk --quiet "$card"
mkfs.vfat -F 32 -n CARD --offset "$PARTITION_START" "$card" \
    $(((CARD_MIB * 1024 - PARTITION_START / 2))) >/dev/null
mkdir "$root/card"
tar -xzf "$PACKAGE" -C "$root/card"
[ -z "$FILES" ] || cp -a "$FILES/." "$root/card/"
export MTOOLS_SKIP_CHECK=1
mcopy -s -Q -m -i "$card@@$((PARTITION_START * 512))" "$root/card/"* ::/
log "ready in $OUT ($versions)"
