#!/usr/bin/env bash
# Runs the end-to-end tests: the real program in a real X server, driven by
# real key events, inside a private mount namespace where a tmpfs named like
# the device's memory card is mounted on /boot.
#   tests/e2e/run_e2e.sh BUILD_DIR [gtest options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shift
exec unshare --mount --propagation private -- bash "$root/tests/e2e/in_namespace.sh" "$root" "$build" "$@"
