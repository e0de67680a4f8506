#!/usr/bin/env bash
# Boots User-mode Linux from ROOT (made by make_uml_root.sh) with the host's
# / as a read-only hostfs root, WORK/card.img as /dev/ubda, WORK/big.img as
# /dev/ubdb, and INIT (a script path) as process 1. INIT finds ROOT and WORK
# in UML_ROOT and FAT_WORK (the kernel hands unknown key=value words of its
# command line to process 1 as environment); further KEY=VALUE arguments
# reach it the same way. The console goes to standard output; UML ends when
# INIT powers off.
# Run it as an unprivileged user with TMPDIR on a tmpfs that has room for
# the memory given here: UML keeps its memory in a file there.
set -euo pipefail
usage="usage: run_uml.sh ROOT WORK INIT [KEY=VALUE...]"
root=${1:?$usage}
work=${2:?$usage}
init=${3:?$usage}
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# On hosts whose XSAVE area is larger than User-mode Linux expects (AMX),
# it must keep floating-point registers in the FXSAVE form: without_xstate
# (tools/fat/without_xstate.c), when built beside this script, sees to it.
# The FXSAVE form holds only the SSE registers, so the C library of the
# processes inside is kept from the AVX ones.
launcher=()
guest=()
here=$(dirname "$0")
if [ -x "$here/without_xstate" ]; then
    launcher=("$here/without_xstate")
    guest=(GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX,-AVX2,-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-AVX_VNNI,-AVX512_VNNI,-FMA,-FMA4,-F16C,-XOP,-AVX_Fast_Unaligned_Load)
fi
"${launcher[@]}" "$root/usr/bin/linux.uml" mem=256M uml_dir="$scratch" umid=fat \
    ubd0="$work/card.img" ubd1="$work/big.img" root=/dev/root rootfstype=hostfs rootflags=/ ro \
    init="$init" UML_ROOT="$root" FAT_WORK="$work" "${guest[@]}" "$@" con0=null,fd:1 con=null ssl=null quiet </dev/null
