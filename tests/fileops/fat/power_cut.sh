#!/usr/bin/env bash
# Power cuts during and right after the program's copy onto a FAT card (a
# new folder, a file over an old one, a folder merged into its namesake),
# inside User-mode Linux, with GNU coreutils and with BusyBox:
#   power_cut.sh UML_ROOT WORK
# WORK holds power_cut_probe, power_cut_init.sh, run_uml.sh and card.img,
# big.img. For each cut point the card is made afresh, the machine started
# with the copy (power_cut_init.sh, POWERCUT=run) and killed with its whole
# process group as soon as the copy says it reached that point; a second
# start checks the card. Then the same for the extraction of a .tar.gz
# (power_cut_probe's extract). Ends with "power cut: failed=N" (0 when every
# check held). Run as the unprivileged user of tools/test_fat.sh.
set -uo pipefail
uml=${1:?usage: power_cut.sh UML_ROOT WORK}
work=${2:?usage: power_cut.sh UML_ROOT WORK}
points=("writing 1" "syncing 1" "placed 1" "writing 2" "syncing 2" "placed 2"
    "writing 3" "syncing 3" "placed 3" "done")
extract_points=("writing 1" "syncing 1" "placed 1" "done")
failed=0

# fsck's lines that a cut right after done may show: the dirty bit, and the
# boot sector that differs from its backup in that bit only.
benign='^fsck: (fsck\.fat .*|There are differences between boot sector and its backup\.|This is mostly harmless\. Differences: \(offset:original/backup\)|  65:01/00|  Not automatically fixing this\.|Dirty bit is set\. Fs was not properly unmounted and some data may be corrupt\.| Automatically removing dirty bit\.||Leaving filesystem unchanged\.|/dev/ubda: [0-9]+ files, [0-9]+/[0-9]+ clusters)$'

# Kills the machine at once: User-mode Linux runs in a process group of its
# own below the script that starts it.
cut() {
    local uml
    for uml in $(pgrep -P "$1"); do kill -KILL -- -"$(ps -o pgid= -p "$uml" | tr -d ' ')"; done
    kill -KILL -- -"$1"
}

# Starts the machine; with a point, kills it when the console shows it.
boot() {
    local point=$1
    shift
    local fifo scratch pid line found=0
    scratch=$(mktemp -d)
    fifo=$scratch/console
    mkfifo "$fifo"
    TMPDIR=$scratch setsid bash "$work/run_uml.sh" "$uml" "$work" "$work/power_cut_init.sh" \
        "$@" >"$fifo" 2>&1 &
    pid=$!
    while IFS= read -r -t 300 line; do
        line=${line%$'\r'}
        echo "$line"
        if [ -n "$point" ] && [ "$line" = "powercut: $point" ]; then
            cut "$pid"
            found=1
            break
        fi
        # The copy went past the point without showing it.
        [ -n "$point" ] && [ "$line" = "powercut: done" ] && break
    done <"$fifo"
    # Whatever is left, after a timeout or a copy that never showed the point.
    [ $found = 1 ] || cut "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$scratch"
    [ -z "$point" ] || [ $found = 1 ]
}

# One cut and the check after it: tools, point, scenario (empty: the copy).
cut_and_check() {
    local tools=$1 point=$2 scenario=$3 log
    echo "=== power cut at \"$point\" with $tools${scenario:+ ($scenario)}"
    "$uml/sbin/mkfs.vfat" -F 32 -s 8 -n CARD "$work/card.img" >/dev/null 2>&1
    if ! boot "$point" POWERCUT=run FAT_TOOLS=$tools ${scenario:+SCENARIO=$scenario}; then
        echo "FAILED: it never reached \"$point\""
        failed=$((failed + 1))
        return
    fi
    # One word on the kernel's command line.
    log=$(boot "" POWERCUT=check FAT_TOOLS=$tools POINT="${point// /-}" \
        ${scenario:+SCENARIO=$scenario})
    echo "$log" | grep -E '^(fsck|powercut|FAILED)'
    if ! echo "$log" | grep -q '^powercut check: ok'; then
        failed=$((failed + 1))
    elif [ "$point" = done ] && echo "$log" | grep '^fsck: ' | grep -qvE "$benign"; then
        echo "FAILED: fsck.vfat finds more than the dirty bit after a cut right after done"
        failed=$((failed + 1))
    fi
}

for tools in gnu busybox; do
    for point in "${points[@]}"; do
        cut_and_check "$tools" "$point" ""
    done
    for point in "${extract_points[@]}"; do
        cut_and_check "$tools" "$point" extract
    done
done
echo "power cut: failed=$failed"
[ $failed = 0 ]
