#!/bin/sh
# Process 1 inside User-mode Linux for bench/run_fat_bench.sh: makes a FAT32
# card with 4 KiB clusters (as the FAT tests do), mounts it with the kernel's
# own vfat driver, runs the benchmark on it and powers off.
root=${UML_ROOT:?UML_ROOT not set}
work=${FAT_WORK:?FAT_WORK not set}
BB=$root/bin/busybox
$BB mount -t proc proc /proc
$BB mount -t tmpfs -o size=32m tmpfs /mnt
modules=$($BB ls -d "$root"/usr/lib/uml/modules/*/kernel | $BB head -n 1)
for m in fs/fat/fat.ko fs/fat/vfat.ko fs/nls/nls_cp437.ko fs/nls/nls_iso8859-1.ko fs/nls/nls_utf8.ko; do
    $BB insmod "$modules/$m"
done
$BB mkdir -p /mnt/card /mnt/tmp
if $root/sbin/mkfs.vfat -F 32 -s 8 -n CARD /dev/ubda >/dev/null 2>&1 &&
    $BB mount -t vfat /dev/ubda /mnt/card; then
    (cd "$work" && env PATH=/usr/sbin:/usr/bin:/sbin:/bin TMPDIR=/mnt/tmp HOME=/mnt/tmp \
        ./fat_bench /mnt/card $(echo "${FAT_BENCH_SIZES:-}" | $BB tr , " "))
    echo "fat bench: status $?"
    $BB umount /mnt/card
else
    echo "fat bench: no card"
fi
$BB poweroff -f
