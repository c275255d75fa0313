#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the program (under Xvfb with a tray
# host when there is no display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DORVELIN_BUILD_TESTS=OFF
source "$root/scripts/headless-session.sh"
[ ${#HEADLESS_PIDS[@]} -gt 0 ] && echo "Started a headless session on DISPLAY=$DISPLAY"
trap '[ ${#HEADLESS_PIDS[@]} -gt 0 ] && kill "${HEADLESS_PIDS[@]}" 2>/dev/null || true' EXIT
"${BUILD_DIR:-$root/build}/ORVELIN_Rurovod_Menu"
