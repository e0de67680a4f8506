#!/bin/sh
# Process 1 inside User-mode Linux (tools/test_fat.sh): mounts the two FAT
# cards with the kernel's own vfat driver and runs the FAT tests on them
# twice: with GNU coreutils, Info-ZIP's unzip and GNU tar, then with
# BusyBox's cp, mv, rm, mkdir, unzip and tar first on the search path and
# BusyBox's sh as /bin/sh, as on the device. Ends with the line
# "fat stage: gnu=N busybox=N" (the exit statuses) and powers off.
root=${UML_ROOT:?UML_ROOT not set}
work=${FAT_WORK:?FAT_WORK not set}
BB=$root/bin/busybox
$BB mount -t proc proc /proc
# Sources of the tests live in memory; a sparse file of 4 GiB takes nothing.
$BB mount -t tmpfs -o size=96m tmpfs /mnt
modules=$($BB ls -d "$root"/usr/lib/uml/modules/*/kernel | $BB head -n 1)
for m in fs/fat/fat.ko fs/fat/vfat.ko fs/nls/nls_cp437.ko fs/nls/nls_iso8859-1.ko fs/nls/nls_utf8.ko; do
    $BB insmod "$modules/$m"
done
$BB mkdir -p /mnt/card /mnt/big /mnt/tmp /mnt/busybox
for applet in cp mv rm mkdir unzip tar; do $BB ln -s "$BB" "/mnt/busybox/$applet"; done

# Each run starts on freshly made, empty cards.
run() {
    $root/sbin/mkfs.vfat -F 32 -s 8 -n CARD /dev/ubda >/dev/null 2>&1 &&
        $root/sbin/mkfs.vfat -F 32 -s 8 -n BIGCARD /dev/ubdb >/dev/null 2>&1 &&
        $BB mount -t vfat /dev/ubda /mnt/card && $BB mount -t vfat /dev/ubdb /mnt/big || return 1
    $BB grep vfat /proc/mounts
    (cd "$work" && env FAT_CARD=/mnt/card FAT_BIG_CARD=/mnt/big TMPDIR=/mnt/tmp HOME=/mnt/tmp \
        SDL_VIDEODRIVER=dummy GTEST_COLOR=no ./test_fat ${GTEST_FILTER:+--gtest_filter=$GTEST_FILTER})
    status=$?
    $BB umount /mnt/card /mnt/big
    return $status
}
echo "=== FAT tests with GNU coreutils"
PATH=/usr/sbin:/usr/bin:/sbin:/bin FAT_TOOLS=gnu run
gnu=$?
echo "=== FAT tests with BusyBox"
# system() runs /bin/sh; binding BusyBox over it (the link's target) makes
# it BusyBox's ash inside this machine only.
$BB mount --bind "$BB" /bin/sh
PATH=/mnt/busybox:/usr/sbin:/usr/bin:/sbin:/bin FAT_TOOLS=busybox run
busybox=$?
$BB umount /bin/sh
echo "fat stage: gnu=$gnu busybox=$busybox"
$BB poweroff -f
