#!/bin/sh
# Process 1 inside User-mode Linux for the power-cut test
# (tests/fileops/fat/power_cut.sh). POWERCUT=run: mounts the FAT card and
# runs the copy (power_cut_probe run), which the host cuts by killing the
# machine. POWERCUT=check: the next start; checks the card with fsck.vfat -n
# (its lines prefixed "fsck: ") before mounting it, then its files
# (power_cut_probe check). FAT_TOOLS=busybox puts BusyBox's cp, mv, rm,
# mkdir, unzip, tar and sh in place, as on the device. SCENARIO=extract
# runs and checks the extraction of an archive instead of the copy.
root=${UML_ROOT:?UML_ROOT not set}
work=${FAT_WORK:?FAT_WORK not set}
BB=$root/bin/busybox
$BB mount -t proc proc /proc
$BB mount -t tmpfs -o size=96m tmpfs /mnt
modules=$($BB ls -d "$root"/usr/lib/uml/modules/*/kernel | $BB head -n 1)
for m in fs/fat/fat.ko fs/fat/vfat.ko fs/nls/nls_cp437.ko fs/nls/nls_iso8859-1.ko fs/nls/nls_utf8.ko; do
    $BB insmod "$modules/$m"
done
$BB mkdir -p /mnt/card /mnt/busybox
PATH=/usr/sbin:/usr/bin:/sbin:/bin
if [ "$FAT_TOOLS" = busybox ]; then
    for applet in cp mv rm mkdir unzip tar; do $BB ln -s "$BB" "/mnt/busybox/$applet"; done
    $BB mount --bind "$BB" /bin/sh
    PATH=/mnt/busybox:$PATH
fi
export PATH
case "$POWERCUT" in
run)
    $BB mount -t vfat /dev/ubda /mnt/card &&
        "$work/power_cut_probe" run /mnt/card /mnt/src $SCENARIO
    echo "powercut: the probe ended"
    ;;
check)
    $root/sbin/fsck.vfat -n /dev/ubda 2>/dev/null | $BB sed 's/^/fsck: /'
    $BB mount -t vfat /dev/ubda /mnt/card && "$work/power_cut_probe" check /mnt/card "$POINT" $SCENARIO
    $BB umount /mnt/card
    ;;
esac
$BB poweroff -f
