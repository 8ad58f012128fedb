#!/usr/bin/env bash
# Builds in Release (as build.sh) and makes the Debian package
# build/surface3d_VERSION_amd64.deb; its dependencies come from the binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
rm -f build/surface3d_*_amd64.deb
(cd build && cpack -G DEB >/dev/null)
ls build/surface3d_*_amd64.deb
