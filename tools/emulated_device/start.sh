#!/usr/bin/env bash
# Boots the emulated handheld that tools/emulated_device/prepare.sh made in DIR.
#
#   tools/emulated_device/start.sh DIR            headless, for the tests
#   tools/emulated_device/start.sh DIR --window   in a window, by hand
#
# Headless, nothing is shown: QEMU's monitor listens on DIR/monitor.sock
# (sendkey, screendump) and the serial line on DIR/serial.sock, where the
# guest reads one shell command a line. In a window (needs the package
# qemu-system-gui), the window's keyboard is the device's buttons and the
# serial line is this terminal: type "launch" to start the file manager.
#
# The screen is the Cirrus card's framebuffer; the buttons the PS/2
# keyboard; the card the first IDE disk. "quiet" keeps boot messages off the
# framebuffer console, where they would cost seconds.
set -euo pipefail

DIR="$(realpath "${1:?usage: start.sh DIR [--window]}")"
MODE="${2:-}"
append="console=ttyS0 quiet rdinit=/init"
# "interactive=1" reaches the first process in its environment.
[ "$MODE" != "--window" ] || append="$append interactive=1"

# The core, the memory and more kernel arguments, as prepare.sh chose them.
CPU="" MEMORY=256 APPEND=""
# shellcheck disable=SC1091
[ ! -f "$DIR/machine.env" ] || . "$DIR/machine.env"
[ -z "$APPEND" ] || append="$append $APPEND"

machine=(qemu-system-mipsel -M malta ${CPU:+-cpu "$CPU"} -m "$MEMORY" -nic none -no-reboot
    -vga none -device cirrus-vga,romfile=
    -kernel "$DIR/vmlinuz" -initrd "$DIR/initrd.gz"
    -append "$append"
    -drive "file=$DIR/card.img,format=raw,if=ide,index=0"
    -monitor "unix:$DIR/monitor.sock,server=on,wait=off")

if [ "$MODE" = "--window" ]; then
    exec "${machine[@]}" -serial stdio
fi
rm -f "$DIR/serial.sock"
exec "${machine[@]}" -display none \
    -chardev "socket,id=serial,path=$DIR/serial.sock,server=on,wait=off,logfile=$DIR/serial.log" \
    -serial chardev:serial
