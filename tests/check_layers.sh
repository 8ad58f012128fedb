#!/usr/bin/env bash
# Fails when a folder includes from a folder above it. The folders read from
# the bottom up; each may include from itself and the folders listed for it.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [base]="base"
  [formula]="base formula"
  [geometry]="base geometry"
  [raster]="base geometry raster"
  [plot]="base formula geometry raster plot"
  [scene]="base formula geometry raster plot scene"
  [overlay]="base formula geometry raster plot scene overlay"
  [document]="base formula geometry raster plot scene overlay document"
  [export]="base formula geometry raster plot scene overlay document export"
  [framing]="base formula geometry raster plot scene overlay document framing"
  [animation]="base formula geometry raster plot scene overlay document animation"
  [cli]="base formula geometry raster plot scene overlay document export framing animation cli"
  [ui]="base formula geometry raster plot scene overlay document export framing animation ui"
)
status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$text")
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "$file:$line: $folder/ includes from $target/, which lies above it"
      status=1
    fi
  done < <(grep -rnE '^\s*#\s*include "[^/"]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done
exit $status
