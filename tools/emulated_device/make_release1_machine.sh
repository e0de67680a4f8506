#!/usr/bin/env bash
# Builds the system of the oldest emulated handheld, a MIPS32 release 1 core
# without an FPU (qemu's 4Kc): Debian's Malta kernel and busybox-static are
# built for release 2 and stop there with "Illegal instruction".
#   - the kernel: Debian's linux 6.1 source, allnoconfig plus
#     release1-malta.config (Malta, CPU_MIPS32_R1, the FPU emulator, the IDE
#     disk, the Cirrus framebuffer and its console, FAT, seccomp), everything
#     built in, no modules;
#   - BusyBox: Debian's source with its static configuration, built with the
#     release 1 toolchain (tools/make_device_toolchain.sh).
#
#   tools/emulated_device/make_release1_machine.sh [--kernel-only | --busybox-only]
#
# BusyBox alone serves the machine that plays an old kernel on Debian's
# (prepare.sh --old-kernel): Debian's busybox-static has glibc 2.36, whose
# pipe() calls pipe2 (Linux 2.6.27) without a fallback, so its shell could
# not make a pipe there; musl's falls back to pipe.
#
# Both are fetched with apt-get source through a private apt configuration
# (the machine's apt and dpkg set-up stay as they are) and cached in
# ${XDG_CACHE_HOME:-$HOME/.cache}/commander/release1-machine-<FORMAT>/ as
# vmlinux and busybox; a second run does nothing. The last line on standard
# output is that folder.
#
# A cold run on 2 cores beside other builds (December 2026), wall and CPU
# seconds, as each step logs them on standard error: the kernel's source
# 33 and 21, the kernel 281 and 288, removing its build folder 71 and 2,
# BusyBox's source 10 and 1, BusyBox 93 and 47 (48 and 41 on a quieter
# machine), after the toolchain.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
# Bump when the configuration or the way they are built changes.
FORMAT=1
HOST_PACKAGES=(gcc-mipsel-linux-gnu dpkg-dev make flex bison bc xz-utils bzip2)
JOBS=2

HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/commander"
OUT="$CACHE/release1-machine-$FORMAT"
KERNEL=1 BUSYBOX=1
case "${1:-}" in
--kernel-only) BUSYBOX=0 ;;
--busybox-only) KERNEL=0 ;;
esac

log() { echo "make_release1_machine: $*" >&2; }

# Sets cpu to the seconds of CPU (user and system) the finished children of
# this shell have used. `times` runs in this shell: a pipe or a command
# substitution would ask a new process, whose children have used nothing.
cpu_seconds() {
    times >"$WORK/.times"
    cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } }
        END { printf "%d", t }' "$WORK/.times")
}
# Marks the start of a step; step_took NAME logs its wall and CPU seconds.
step_start() {
    step_wall=$(date +%s)
    cpu_seconds
    step_cpu=$cpu
}
step_took() {
    cpu_seconds
    log "$1 took $(($(date +%s) - step_wall)) s, $((cpu - step_cpu)) s of CPU"
}

if { [ "$KERNEL" = 0 ] || [ -f "$OUT/vmlinux" ]; } && { [ "$BUSYBOX" = 0 ] || [ -f "$OUT/busybox" ]; }; then
    echo "$OUT"
    exit 0
fi

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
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

mkdir -p "$CACHE" "$OUT"
exec 9>"$CACHE/.release1-machine-$FORMAT.lock"
flock 9

WORK="$CACHE/.release1-machine-$FORMAT.work"
mkdir -p "$WORK/src"

# fetch PACKAGE: Debian's source of PACKAGE, with Debian's patches, in WORK/PACKAGE.
fetch() {
    local apt="$WORK/apt" dsc
    if ! ls "$WORK/src/$1"_*.dsc >/dev/null 2>&1; then
        mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
        cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/parts";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::archives "$apt/cache/archives";
APT::Sandbox::User "root";
EOF
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
            >"$apt/sources.list"
        compgen -G "$apt/lists/*Sources*" >/dev/null || APT_CONFIG="$apt/apt.conf" apt-get update -qq >&2
        (cd "$WORK/src" && APT_CONFIG="$apt/apt.conf" apt-get source --download-only -qq "$1" >&2)
    fi
    dsc=$(ls "$WORK/src/$1"_*.dsc)
    rm -rf "${WORK:?}/$1"
    dpkg-source --no-check -x "$dsc" "$WORK/$1" >/dev/null
}

if [ "$KERNEL" = 1 ] && [ ! -f "$OUT/vmlinux" ]; then
    log "building the release 1 Malta kernel (about 5 minutes of CPU time)"
    step_start
    fetch linux
    step_took "fetching and unpacking the kernel's source"
    step_start
    kmake=(make -C "$WORK/linux" ARCH=mips CROSS_COMPILE=mipsel-linux-gnu- "-j$JOBS")
    # allnoconfig with the fragment: every option it does not name is off.
    "${kmake[@]}" KCONFIG_ALLCONFIG="$HERE/release1-malta.config" allnoconfig >"$WORK/kernel.log" 2>&1
    for option in CONFIG_CPU_MIPS32_R1 CONFIG_MIPS_MALTA CONFIG_FB_CIRRUS CONFIG_ATA_PIIX \
        CONFIG_VFAT_FS CONFIG_SECCOMP_FILTER CONFIG_PCI_QUIRKS; do
        grep -q "^$option=y" "$WORK/linux/.config" || {
            log "$option is not set in the kernel's configuration"
            exit 1
        }
    done
    if ! "${kmake[@]}" KBUILD_BUILD_TIMESTAMP="@0" KBUILD_BUILD_USER=commander \
        KBUILD_BUILD_HOST=commander vmlinux >>"$WORK/kernel.log" 2>&1; then
        tail -n 30 "$WORK/kernel.log" >&2
        exit 1
    fi
    mipsel-linux-gnu-strip -o "$OUT/vmlinux.tmp" "$WORK/linux/vmlinux"
    mv "$OUT/vmlinux.tmp" "$OUT/vmlinux"
    step_took "the kernel"
    step_start
    rm -rf "$WORK/linux"
    step_took "removing the kernel's build folder"
fi

if [ "$BUSYBOX" = 1 ] && [ ! -f "$OUT/busybox" ]; then
    TOOLCHAIN="$("$ROOT/tools/make_device_toolchain.sh" | tail -n 1)"
    log "building BusyBox for release 1"
    step_start
    fetch busybox
    step_took "fetching and unpacking BusyBox's source"
    step_start
    # The banner's build date is the source's (its changelog's last entry),
    # so the same source gives the same binary.
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$WORK/busybox/debian/changelog" -STimestamp)
    export SOURCE_DATE_EPOCH
    bmake=(make -C "$WORK/busybox" CROSS_COMPILE="$TOOLCHAIN/bin/mipsel-linux-musl-" "-j$JOBS")
    # Debian's static configuration (the busybox-static package's), less
    # what needs glibc or headers musl does not have (GNU regex: vi's regex
    # search, grep's GNU extras).
    cp "$WORK/busybox/debian/config/pkg/static" "$WORK/busybox/.config"
    sed -i -e 's/^CONFIG_STATIC=.*/CONFIG_STATIC=y/' \
        -e 's/^CONFIG_PIE=.*/# CONFIG_PIE is not set/' \
        -e 's/^CONFIG_FEATURE_HAVE_RPC=.*/# CONFIG_FEATURE_HAVE_RPC is not set/' \
        -e 's/^CONFIG_FEATURE_MOUNT_NFS=.*/# CONFIG_FEATURE_MOUNT_NFS is not set/' \
        -e 's/^CONFIG_FEATURE_INETD_RPC=.*/# CONFIG_FEATURE_INETD_RPC is not set/' \
        -e 's/^CONFIG_SELINUX=.*/# CONFIG_SELINUX is not set/' \
        -e 's/^CONFIG_PAM=.*/# CONFIG_PAM is not set/' \
        -e 's/^CONFIG_FEATURE_SYSTEMD=.*/# CONFIG_FEATURE_SYSTEMD is not set/' \
        -e 's/^CONFIG_TC=.*/# CONFIG_TC is not set/' \
        -e 's/^CONFIG_FEATURE_VI_REGEX_SEARCH=.*/# CONFIG_FEATURE_VI_REGEX_SEARCH is not set/' \
        -e 's/^CONFIG_EXTRA_COMPAT=.*/# CONFIG_EXTRA_COMPAT is not set/' \
        -e 's/^CONFIG_EXTRA_CFLAGS=.*/CONFIG_EXTRA_CFLAGS=""/' \
        "$WORK/busybox/.config"
    # oldconfig answers its questions (options Debian's file does not name)
    # with their defaults. yes ends on a broken pipe when it is done, which
    # pipefail would count as a failure.
    if ! { { yes '' || :; } | "${bmake[@]}" oldconfig && "${bmake[@]}" busybox; } \
        >"$WORK/busybox.log" 2>&1; then
        tail -n 30 "$WORK/busybox.log" >&2
        exit 1
    fi
    mipsel-linux-gnu-strip -o "$OUT/busybox.tmp" "$WORK/busybox/busybox"
    mv "$OUT/busybox.tmp" "$OUT/busybox"
    cp "$WORK/busybox/LICENSE" "$OUT/busybox.LICENSE"
    rm -rf "$WORK/busybox"
    step_took "BusyBox"
fi
rm -rf "$WORK"
echo "$OUT"
