#!/usr/bin/env bash
# Turns the surface with the mouse in the real windows under Xvfb and prints,
# per grid size, the distinct pictures a second the view shows during a 2 s
# drag (2 px every 16 ms), the time from release until the picture is final,
# and the full pass's time (targets: 20 pictures a second or more; final
# within the full pass plus 0.1 s).
#
#   bench/turning.sh              N = 50, 400, 1000 and 3000
#   bench/turning.sh 1000 2000    other sizes
#   bench/turning.sh --slider     a parameter's slider dragged instead (the
#                                 picture changes as a, scaling the formula, does)
#
# Run it on a quiet machine: the program measures its own passes and adapts,
# but the capturing competes with it for the cores.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
slider=()
sizes=()
for a in "$@"; do if [ "$a" = --slider ]; then slider=(--slider); else sizes+=("$a"); fi; done
[ ${#sizes[@]} -gt 0 ] || sizes=(50 400 1000 3000)

bash scripts/deps.sh xvfb xdotool x11-utils python3
bash scripts/build.sh >/dev/null
build=build

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
header=1
for n in "${sizes[@]}"; do
    "$build/ui/surface3d" >/dev/null 2>&1 &
    app=$!
    python3 bench/turning.py "$build/cli/surface3d-render" "$n" "${slider[@]}" | { if [ $header = 1 ]; then cat; else tail -n +2; fi; }
    header=0
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
done
echo "pictures/s: changes of the captured picture during the drag; full pass: surface3d-render with the same"
echo "texts, the median of 5 runs before the drag and 5 after (process start and PNG encoding included)"
