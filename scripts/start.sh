#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ ! -x build/ui/surface3d ]; then
  echo "The windows are not built yet; build/cli holds what there is." >&2
  exit 1
fi
exec build/ui/surface3d "$@"
