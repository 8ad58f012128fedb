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
  [overlay]="base formula geometry raster plot overlay"
<<<<<<< HEAD
  [document]="base formula geometry raster plot overlay document"
  [cli]="base formula geometry raster plot overlay document cli"
  [ui]="base formula geometry raster plot overlay document ui"
=======
  [export]="base formula geometry raster plot overlay export"
  [cli]="base formula geometry raster plot overlay export cli"
  [ui]="base formula geometry raster plot overlay export ui"
>>>>>>> d0acb97 (The pass hands out each cell it draws when asked; SVG and PDF files of the picture, by the output file's extension, drawn by cairo with the axes as lines and text)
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
