#!/usr/bin/env bash
# Builds the core, the command-line renderer and the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the suite there; any report fails the run. SURFACE3D_WERROR=ON in the
# environment makes warnings errors, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSURFACE3D_SANITIZE=ON \
  -DSURFACE3D_BUILD_GUI=OFF ${SURFACE3D_WERROR:+-DSURFACE3D_WERROR=$SURFACE3D_WERROR} "$@" >/dev/null
cmake --build build-asan
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
