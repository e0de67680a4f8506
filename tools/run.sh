#!/usr/bin/env bash
# Installs what is missing, builds the file manager and starts it in a
# window on the current display. The program reads res/ relative to its
# working directory, so it is started from the repository's root.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh build-app -DCOMMANDER_TESTS=OFF >/dev/null
if [ -z "${DISPLAY:-}" ]; then
    echo "No display: DISPLAY is not set. To run without a screen: apt-get install xvfb, then xvfb-run -s '-screen 0 320x240x16' tools/run.sh" >&2
    exit 1
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-x11}"
exec ./build-app/commander
