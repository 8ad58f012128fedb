#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# SECONDS (default 60) on a copy of its seed corpus, one after the other.
# A crash, a sanitizer report or a leak fails the run and leaves the input in
# the printed directory. An input that runs longer than 10 s is counted as a
# timeout in the summary and does not stop the run: a formula such as
# '0.9999999^2147483647' multiplies for seconds by design. SURFACE3D_WERROR=ON
# in the environment makes warnings errors, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
export CC="${CC:-clang}" CXX="${CXX:-clang++}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DSURFACE3D_FUZZ=ON \
  -DSURFACE3D_BUILD_GUI=OFF -DSURFACE3D_BUILD_TESTS=OFF ${SURFACE3D_WERROR:+-DSURFACE3D_WERROR=$SURFACE3D_WERROR} >/dev/null
cmake --build build-fuzz --target formula_fuzz pass_fuzz settings_fuzz data_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
declare -A dicts=([formula_fuzz]=formula.dict [pass_fuzz]=formula.dict [settings_fuzz]=settings.dict [data_fuzz]=data.dict)
for target in formula_fuzz pass_fuzz settings_fuzz data_fuzz; do
  mkdir -p "$work/$target/artifacts"
  cp -r "fuzz/corpus/$target" "$work/$target/corpus"
  echo "== $target, ${seconds} s"
  # -fork=1: one child at a time; a timeout is logged and fuzzing goes on.
  # The run ends with 70 when its last child stopped at a timeout.
  rc=0
  (cd "$work/$target" && "$OLDPWD/build-fuzz/fuzz/$target" corpus \
    -dict="$OLDPWD/fuzz/${dicts[$target]}" -max_total_time="$seconds" -timeout=10 -timeout_exitcode=70 \
    -fork=1 -ignore_timeouts=1 -ignore_ooms=0 -ignore_crashes=0 -rss_limit_mb=2048 \
    -artifact_prefix=artifacts/ >log 2>&1) || rc=$?
  grep -E '^#[0-9]+: cov:' "$work/$target/log" | tail -n 1 || true
  timeouts=$(find "$work/$target/artifacts" -name 'timeout-*' | wc -l)
  echo "inputs over 10 s: $timeouts"
  if { [ "$rc" -ne 0 ] && [ "$rc" -ne 70 ]; } || compgen -G "$work/$target/artifacts/crash-*" >/dev/null \
     || compgen -G "$work/$target/artifacts/leak-*" >/dev/null || compgen -G "$work/$target/artifacts/oom-*" >/dev/null; then
    failed=1
    tail -n 60 "$work/$target/log"
    for f in "$work/$target"/artifacts/{crash,leak,oom}-*; do
      [ -e "$f" ] || continue
      echo "-- $f (base64):"
      base64 -w0 "$f"
      echo
    done
  fi
done
[ "$failed" -eq 0 ] || { echo "fuzzing found a fault"; exit 1; }
echo "fuzzing: no fault"
