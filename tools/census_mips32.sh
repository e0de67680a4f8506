#!/usr/bin/env bash
# Counts, in a mipsel program, the instructions the oldest devices cannot run:
# those that MIPS32 release 2 added (a release 1 core stops on them with
# "Illegal instruction") and every floating-point instruction (the devices
# have no FPU; qemu-user does not emulate one either).
#
#   tools/census_mips32.sh PROGRAM...
#
# Prints the count by mnemonic and exits 1 when there is any. rdhwr is not
# counted: kernels emulate it, and the C library reads the thread pointer
# with it.
set -euo pipefail

[ $# -gt 0 ] || {
    echo "usage: census_mips32.sh PROGRAM..." >&2
    exit 2
}

# Release 2's additions to the integer and system instructions, and the
# indexed and fused floating-point ones (MIPS IV, in MIPS32 from release 2).
RELEASE2='^(ext|ins|seb|seh|wsbh|rotr|rotrv|di|ei|mfhc1|mthc1|synci|jalr\.hb|jr\.hb|ehb|lwxc1|swxc1|ldxc1|sdxc1|luxc1|suxc1|prefx|madd\.[sdp]s?|msub\.[sdp]s?|nmadd\.[sdp]s?|nmsub\.[sdp]s?)$'
# Every instruction of coprocessor 1: the loads, stores and moves, the
# branches and conditional moves on its condition codes, and the arithmetic
# (mnemonics with a format suffix: add.d, cvt.s.w, c.lt.d, ...).
FLOAT='^(lwc1|swc1|ldc1|sdc1|mfc1|mtc1|cfc1|ctc1|mfhc1|mthc1|bc1[ft]l?|movf|movt|[a-z0-9]+(\.[a-z]+)*\.(s|d|ps|w|l))$'

status=0
for program in "$@"; do
    counts=$(mipsel-linux-gnu-objdump -d --no-show-raw-insn "$program" |
        awk -F'\t' '/^ *[0-9a-f]+:\t/ { split($2, m, " "); print m[1] }' |
        sort | uniq -c | sort -rn)
    release2=$(awk -v re="$RELEASE2" '$2 ~ re' <<<"$counts")
    float=$(awk -v re="$FLOAT" '$2 ~ re && $2 !~ /^(mfhc1|mthc1)$/' <<<"$counts")
    sum() { awk '{ n += $1 } END { print n + 0 }' <<<"$1"; }
    echo "$program: $(sum "$release2") release 2 instructions, $(sum "$float") floating-point instructions"
    if [ -n "$release2$float" ]; then
        status=1
        [ -z "$release2" ] || sed 's/^/  release 2: /' <<<"$release2"
        [ -z "$float" ] || sed 's/^/  floating point: /' <<<"$float"
    fi
done
exit "$status"
