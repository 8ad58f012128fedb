#!/usr/bin/env bash
# Installs what is missing, builds the program (and nothing else) in Release
# and starts it. Without a display it draws the default surface into
# surface.png instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  bash scripts/build.sh surface3d-render
  build/cli/surface3d-render -o surface.png
  echo "No display: drew the default surface into $(pwd)/surface.png"
  exit 0
fi
bash scripts/build.sh surface3d
exec build/ui/surface3d "$@"
