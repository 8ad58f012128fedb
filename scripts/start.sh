#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the program. Without
# a display it draws the default surface into surface.png instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  build/cli/surface3d-render -o surface.png
  echo "No display: drew the default surface into $(pwd)/surface.png"
  exit 0
fi
exec build/ui/surface3d "$@"
