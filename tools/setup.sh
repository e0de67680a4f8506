#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent and quiet when everything is already there.
#   tools/setup.sh          build and run (unzip and tar are the archive tools)
#   tools/setup.sh --test   also the test tools (GoogleTest, Xvfb, xdotool, ImageMagick,
#                           valgrind, zip and BusyBox for archives)
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev
    libfreetype-dev libfribidi-dev libharfbuzz-dev libjpeg62-turbo-dev libgif-dev
    unzip tar gzip bzip2 xz-utils)
if [ "${1:-}" = "--test" ]; then
    packages+=(zip busybox-static libgtest-dev googletest xvfb xdotool imagemagick util-linux procps coreutils valgrind)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
