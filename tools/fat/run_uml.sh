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
"$root/usr/bin/linux.uml" mem=256M uml_dir="$scratch" umid=fat \
    ubd0="$work/card.img" ubd1="$work/big.img" root=/dev/root rootfstype=hostfs rootflags=/ ro \
    init="$init" UML_ROOT="$root" FAT_WORK="$work" "$@" con0=null,fd:1 con=null ssl=null quiet </dev/null
