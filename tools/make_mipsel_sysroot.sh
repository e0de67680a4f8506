#!/usr/bin/env bash
# Prepares everything needed to cross-build for the device's processor
# (32-bit little-endian MIPS) and to run the result under qemu-user:
#   - the host tools: the mipsel cross compiler, qemu-user-static, mmdebstrap;
#   - a mipsel Debian sysroot with the C/C++ runtime, SDL 1.2, SDL_image,
#     SDL_ttf, FreeType, FriBidi and GoogleTest headers and libraries, shared
#     and static (Debian's -dev packages ship both). HarfBuzz is not in it:
#     Debian ships it as a shared library only, and the device's program is
#     static, so it shapes Arabic with FriBidi instead.
#
# The sysroot lives outside the source tree, in
#   ${COMMANDER_MIPSEL_SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/commander/mipsel-sysroot-<format>}
# The default folder carries the format number, so checkouts that want
# different package sets on one machine do not replace each other's sysroot.
# and is created only once: a stamp file inside it records that it is complete
# and which package set it holds. It is extracted into a temporary folder next
# to its final place and renamed into place at the end, so an interrupted run
# never leaves a half sysroot behind.
#
# A folder at that path without our stamp is taken to be someone else's sysroot
# (for instance a device vendor's SDK) and is left untouched.
#
# The last line printed on standard output is the sysroot path.
set -euo pipefail

SUITE=bookworm
PACKAGES=libc6-dev,libstdc++-12-dev,libsdl1.2-dev,libsdl-image1.2-dev,libsdl-ttf2.0-dev,libfreetype-dev,libfribidi-dev,libgtest-dev
HOST_PACKAGES=(g++-mipsel-linux-gnu qemu-user-static mmdebstrap pkg-config cmake)
# Bump the format number when the way the sysroot is prepared changes, so
# that old sysroots are rebuilt.
FORMAT=4
STAMP_NAME=.commander-sysroot-complete
STAMP_CONTENT="format=${FORMAT} suite=${SUITE} packages=${PACKAGES}"

HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
SYSROOT="${COMMANDER_MIPSEL_SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/commander/mipsel-sysroot-${FORMAT}}"
SYSROOT="$(realpath -m "$SYSROOT")"
PARENT="$(dirname "$SYSROOT")"

log() { echo "make_mipsel_sysroot: $*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# --- host tools --------------------------------------------------------------
missing=()
for pkg in "${HOST_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
fi

# --- sysroot -----------------------------------------------------------------
stamp_ok() { [ -f "$SYSROOT/$STAMP_NAME" ] && [ "$(cat "$SYSROOT/$STAMP_NAME")" = "$STAMP_CONTENT" ]; }

# Turns every absolute symbolic link under $1 into a relative one pointing to
# the same place inside $1: the absolute ones would point into the host.
relativize_links() {
    local root="$1" link target dir
    while IFS= read -r -d '' link; do
        target="$(readlink "$link")"
        dir="$(dirname "$link")"
        ln -sfn "$(realpath -m -s --relative-to="$dir" "$root$target")" "$link"
    done < <(find "$root" -type l -lname '/*' -print0)
}

mkdir -p "$PARENT"
# Serialise concurrent runs (several builds may start at once).
exec 9>"$PARENT/.$(basename "$SYSROOT").lock"
flock 9

if stamp_ok; then
    log "sysroot is complete: $SYSROOT"
elif [ -e "$SYSROOT" ] && [ ! -f "$SYSROOT/$STAMP_NAME" ]; then
    log "$SYSROOT exists and was not made by this script; using it as it is"
else
    # Left-overs of interrupted runs: safe to remove while holding the lock.
    rm -rf "$PARENT/.$(basename "$SYSROOT").tmp."*
    tmpdir="$PARENT/.$(basename "$SYSROOT").tmp.$$"
    trap 'rm -rf "$tmpdir"' EXIT
    log "extracting the mipsel sysroot into $SYSROOT (about 90 MB)"
    start=$(date +%s)
    mmdebstrap --quiet --variant=extract --architectures=mipsel \
        --include="$PACKAGES" "$SUITE" "$tmpdir" >&2
    relativize_links "$tmpdir"
    # Under qemu-user -L, paths that exist in the sysroot hide the host's:
    # without its tmp the emulated programs share the host's /tmp, and
    # without its dev they use the host's device nodes (those extracted here
    # would not open on a file system mounted nodev).
    rm -rf "$tmpdir/tmp" "$tmpdir/dev"
    printf '%s\n' "$STAMP_CONTENT" >"$tmpdir/$STAMP_NAME"
    if [ -e "$SYSROOT" ]; then
        # An older sysroot of ours with another package set.
        mv "$SYSROOT" "$tmpdir.old"
        mv "$tmpdir" "$SYSROOT"
        rm -rf "$tmpdir.old"
    else
        mv "$tmpdir" "$SYSROOT"
    fi
    trap - EXIT
    log "sysroot ready in $(($(date +%s) - start)) s"
fi

echo "$SYSROOT"
