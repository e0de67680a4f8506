#!/usr/bin/env bash
# Unpacks (does not install) the Debian packages user-mode-linux, dosfstools
# and busybox-static into DIR, once: a later run finds them there. Run as
# root (apt-get download).
set -euo pipefail
dir=$(mkdir -p "${1:?usage: make_uml_root.sh DIR}" && cd "$1" && pwd)
packages=(user-mode-linux dosfstools busybox-static)

if [ -x "$dir/usr/bin/linux.uml" ] && [ -x "$dir/bin/busybox" ] && [ -x "$dir/sbin/mkfs.vfat" ]; then
    exit 0
fi
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT
# apt-get download fetches as the user _apt where that user may write.
chown _apt "$debs" 2>/dev/null || true
if ! (cd "$debs" && apt-get download -qq "${packages[@]}" 2>/dev/null); then
    # A fresh machine has no package lists yet.
    apt-get update -qq
    (cd "$debs" && apt-get download -qq "${packages[@]}")
fi
for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$dir"; done
chmod -R a+rX "$dir"
