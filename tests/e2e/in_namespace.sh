#!/usr/bin/env bash
# The inside of run_e2e.sh: runs in the private mount namespace.
set -euo pipefail
root=$1
build=$2
shift 2

# The memory card: df shows this tmpfs as /dev/mmcblk0p1 mounted on /boot.
# (A machine without /boot gets an empty folder there to mount on.)
[ -d /boot ] || mkdir /boot
mount -t tmpfs -o size=64m /dev/mmcblk0p1 /boot
mkdir -p /boot/local

# Xvfb picks a free display and writes its number once it accepts clients.
work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 320x240x16 -noreset -nolisten tcp -br 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
read -r display <"$work/display"
export DISPLAY=":$display"

export COMMANDER_ROOT="$root"
export COMMANDER_BINARY="$build/commander"
export E2E_ARTIFACTS="$build/e2e"
mkdir -p "$E2E_ARTIFACTS"
"$build/tests/test_e2e" "$@"
