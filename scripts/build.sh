#!/usr/bin/env bash
# Configures and builds in Release into build/ (through ccache when it is
# installed, so that a second checkout builds in seconds): the targets named
# as arguments, or everything. SURFACE3D_WERROR=ON in the environment makes
# warnings errors, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  ${SURFACE3D_WERROR:+-DSURFACE3D_WERROR=$SURFACE3D_WERROR} >/dev/null
cmake --build build ${1:+--target "$@"}
