#!/usr/bin/env bash
# Builds the program for the device (32-bit little-endian MIPS, linked
# statically and stripped) and writes the archive a device owner copies to
# the memory card:
#   commander/commander    the program
#   commander/res/         its images, its fonts and their licences
#   commander/README.txt   how to copy and start it, and the buttons
#
#   tools/make_device_package.sh [ARCHIVE]
# ARCHIVE defaults to build-mipsel/commander-mipsel.tar.gz. The last line
# printed on standard output is the archive's path.
#
# The build folder is build-mipsel/ (COMMANDER_MIPSEL_BUILD names another),
# configured by tools/configure_device_build.sh: the release 1 toolchain,
# everything static, so that one program runs on every device of the class.
#
# The same commit gives the same bytes: every entry has the commit's time
# (or SOURCE_DATE_EPOCH), owner and group 0, fixed modes, names in sorted
# order, and gzip stores no name and no time.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(realpath -m "${COMMANDER_MIPSEL_BUILD:-$ROOT/build-mipsel}")"
ARCHIVE="$(realpath -m "${1:-$BUILD/commander-mipsel.tar.gz}")"
RESOURCES=(background.png file.png folder.png up.png wy_scorpio.ttf wy_scorpio.LICENSE
    DroidSansFallback.ttf DroidSansFallback.LICENSE
    NotoSansThai-Regular.ttf NotoSansThai-Regular.LICENSE
    NotoSansDevanagari-Regular.ttf NotoSansDevanagari-Regular.LICENSE
    Symbola_hint.ttf Symbola_hint.LICENSE)

log() { echo "make_device_package: $*" >&2; }

log "building the static program in $BUILD"
"$ROOT/tools/configure_device_build.sh" "$BUILD"
cmake --build "$BUILD" -j2 --target commander >&2

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    mtime="$SOURCE_DATE_EPOCH"
elif ! mtime="$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null)"; then
    log "not a git checkout: set SOURCE_DATE_EPOCH to the time the package's files should carry"
    exit 1
fi

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
folder="$stage/commander"
install -d -m 0755 "$folder" "$folder/res"
install -m 0755 "$BUILD/commander" "$folder/commander"
for file in "${RESOURCES[@]}"; do
    install -m 0644 "$ROOT/res/$file" "$folder/res/$file"
done
install -m 0644 "$ROOT/tools/device_readme.txt" "$folder/README.txt"

mkdir -p "$(dirname "$ARCHIVE")"
tar --create --directory="$stage" --format=gnu --sort=name --mtime="@$mtime" \
    --owner=0 --group=0 --numeric-owner commander |
    gzip -9 -n >"$ARCHIVE.tmp"
mv "$ARCHIVE.tmp" "$ARCHIVE"
log "wrote $ARCHIVE ($(stat -c %s "$ARCHIVE") bytes)"
echo "$ARCHIVE"
