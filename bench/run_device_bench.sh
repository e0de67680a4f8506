#!/usr/bin/env bash
# The device package's program (tools/configure_device_build.sh: MIPS32
# release 1, soft float, musl, the own font layer and HarfBuzz) against
# today's (Debian's mipsel compilers and a glibc sysroot from
# tools/make_mipsel_sysroot.sh: release 2, hard float, Debian's static
# SDL_ttf and SDL_image, no HarfBuzz), in the same run:
#   - the package's size and the stripped program's size of each (today's
#     program is built into a folder of its own, by default build-mipsel-glibc);
#   - instructions of the first frame of the main screen and of one warm
#     redraw (bench/redraw_bench.cpp, 14 rows each side), each program under
#     qemu-user: the device's on a release 1 core without an FPU (4Kc),
#     today's on qemu's default core, which has one;
#   - their ratio, device to today, against the limit for the warm redraw:
#     soft float may make it at most 10% dearer (ratio <= 1.10). The first
#     frame's ratio is shown for information.
#
# Counting. Debian's qemu-mipsel-static has no plugins, so its logs count:
# "-d in_asm" prints every block when it is translated, with one line per
# guest instruction, and "-d exec" (with "nochain", so that no block jumps
# straight into the next unlogged) prints the start address of every block
# executed. The log is streamed through a fifo into awk, which keeps the
# number of instructions of the block at each address (replaced when a block
# is translated again) and adds it up at each execution. The counter checks
# itself first on a program of a few instructions whose loop of 5 runs
# 1,000 and 2,000 times: the counts must differ by exactly 5,000.
#
# An emulator counts the whole run, so each figure is a difference of two
# runs that differ only in the redraws: the first frame is the count of
# "first NAMES 1" less that of "first NAMES 0", a warm redraw the count of
# "warm NAMES K" less that of "first NAMES 1" (which draws what "warm NAMES
# 0" draws), divided by K.
#
# Usage: bench/run_device_bench.sh [DEVICE_BUILD [TODAY_BUILD]]
#   (defaults: build-device-bench and build-mipsel-glibc; REDRAWS=K sets the
#   number of warm redraws counted, 10 by default.) Exits 1 when the warm
#   redraw is over the limit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
device=$(realpath -m "${1:-$root/build-device-bench}")
today=$(realpath -m "${2:-$root/build-mipsel-glibc}")
redraws=${REDRAWS:-10}
limit=1.10
qemu="qemu-mipsel-static"
log() { echo "run_device_bench: $*" >&2; }

# --- the programs ------------------------------------------------------------
log "building the device's program and bench in $device"
"$root/tools/configure_device_build.sh" "$device" -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF >/dev/null 2>&1
nice -n 10 cmake --build "$device" -j2 --target commander redraw_bench >/dev/null
archive=$(COMMANDER_MIPSEL_BUILD="$device" "$root/tools/make_device_package.sh" \
    "$device/commander-mipsel.tar.gz" 2>/dev/null | tail -n 1)

log "building today's program and bench in $today"
sysroot=$("$root/tools/make_mipsel_sysroot.sh" | tail -n 1)
cmake -S "$root" -B "$today" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mipsel-toolchain.cmake" \
    -DCOMMANDER_MIPSEL_SYSROOT="$sysroot" -DCOMMANDER_STATIC=ON -DCOMMANDER_HARFBUZZ=OFF \
    -DCOMMANDER_OWN_TTF=OFF -DCOMMANDER_BENCH=ON -DCOMMANDER_TESTS=OFF >/dev/null
nice -n 10 cmake --build "$today" -j2 --target commander redraw_bench >/dev/null

# --- the counter -------------------------------------------------------------
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2016
counter='
/^IN:/ { block = ""; size = 0; inblock = 1; next }
inblock && /^0x[0-9a-f]+:/ {
    if (size == 0) block = substr($1, 3, length($1) - 3)
    size++
    next
}
inblock { if (size > 0) sizes[block] = size; inblock = 0 }
/^Trace / {
    split($0, field, "[[/]")
    if (field[3] in sizes) total += sizes[field[3]]
    else unknown++
}
END {
    if (unknown > 0) {
        print "run_device_bench: " unknown " blocks executed before they were seen" > "/dev/stderr"
        exit 1
    }
    printf "%d\n", total
}'

# Guest instructions of one run, from the root folder (res/ is read there):
#   count CPU BINARY ARGS...   (CPU "" for qemu's default)
count() {
    local cpu=$1 binary=$2 reader status=0
    shift 2
    rm -f "$work/log"
    mkfifo "$work/log"
    awk "$counter" "$work/log" >"$work/count" &
    reader=$!
    (cd "$root" && nice -n 10 "$qemu" ${cpu:+-cpu "$cpu"} -d in_asm,exec,nochain -D "$work/log" \
        "$binary" "$@" >/dev/null 2>"$work/stderr") || status=$?
    # A qemu that failed before opening the log leaves the reader waiting:
    # opened for reading and writing, the fifo never blocks and ends it.
    [ "$status" = 0 ] || : 3<>"$work/log"
    wait "$reader" || status=1
    if [ "$status" != 0 ]; then
        log "$binary $* failed (status $status; qemu writes its own errors to its log)"
        cat "$work/stderr" >&2
        exit 1
    fi
    cat "$work/count"
}

cat >"$work/loop.S" <<'EOF'
        .set noreorder
        .text
        .globl __start
__start:
        li      $t0, LOOPS
1:      addiu   $t0, $t0, -1
        nop
        nop
        bnez    $t0, 1b
        nop
        li      $a0, 0
        li      $v0, 4001
        syscall
EOF
for loops in 1000 2000; do
    mipsel-linux-gnu-gcc -nostdlib -static -DLOOPS=$loops "$work/loop.S" -o "$work/loop$loops"
done
for cpu in 4Kc ""; do
    got=$(($(count "$cpu" "$work/loop2000") - $(count "$cpu" "$work/loop1000")))
    if [ "$got" != 5000 ]; then
        log "the counter is wrong: 1,000 more loops of 5 instructions counted as $got"
        exit 1
    fi
done

# --- the measures ------------------------------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

printf '%-40s %14s %14s\n' "package" "device" "today"
printf '%-40s %14s %14s\n' "archive (.tar.gz), bytes" "$(stat -c %s "$archive")" "-"
printf '%-40s %14s %14s\n' "program, stripped, bytes" "$(stat -c %s "$device/commander")" \
    "$(stat -c %s "$today/commander")"
printf '%-40s %14s %14s\n' "program, gzip -9, bytes" "$(gzip -9 -n <"$device/commander" | wc -c)" \
    "$(gzip -9 -n <"$today/commander" | wc -c)"
echo

over=0
printf '%-40s %14s %14s %8s %8s\n' "instructions under qemu" "device (4Kc)" "today" ratio limit
for names in short entry; do
    declare -A first warm
    for build in device today; do
        dir=${!build}
        cpu=""
        [ "$build" = device ] && cpu=4Kc
        bench="$dir/bench/redraw_bench"
        none=$(count "$cpu" "$bench" first "$names" 0)
        one=$(count "$cpu" "$bench" first "$names" 1)
        many=$(count "$cpu" "$bench" warm "$names" "$redraws")
        first[$build]=$((one - none))
        warm[$build]=$(((many - one) / redraws))
    done
    r=$(ratio "${warm[device]}" "${warm[today]}")
    verdict=ok
    if awk -v r="$r" -v l="$limit" 'BEGIN { exit !(r > l) }'; then
        verdict=OVER
        over=1
    fi
    printf '%-40s %14s %14s %8s %8s\n' "warm redraw, $names names" "${warm[device]}" \
        "${warm[today]}" "$r" "$limit $verdict"
    printf '%-40s %14s %14s %8s %8s\n' "first frame, $names names" "${first[device]}" \
        "${first[today]}" "$(ratio "${first[device]}" "${first[today]}")" "-"
    unset first warm
done
exit "$over"
