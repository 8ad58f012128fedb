#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/, runs them and prints
# each pass's time against the floor, the speed-up from threads and the
# evaluator against C++; then, where gnuplot is installed, times the
# command-line renderer against gnuplot's pm3d on the same grid, and measures
# the renderer's peak memory.
#
#   bench/run.sh                              everything
#   bench/run.sh --benchmark_filter=BM_Pass   extra arguments go to the benchmark binary
#
# Environment: BUILD_DIR (build-bench), REPETITIONS of each benchmark (3),
# RUNS of each whole process, the best counted (3), SIZES for the process
# comparison ("50 200 1000 2000").
set -euo pipefail
export LC_ALL=C # decimal points in every number read and printed
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-bench}
repetitions=${REPETITIONS:-3}
runs=${RUNS:-3}
sizes=${SIZES:-50 200 1000 2000}

bash scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSURFACE3D_BUILD_BENCH=ON \
    -DSURFACE3D_BUILD_GUI=OFF -DSURFACE3D_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target surface3d_bench surface3d-render >/dev/null
render=$build/cli/surface3d-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "running the benchmarks, $repetitions repetitions each (log: $build/bench.log)"
csv=$build/bench.csv
"$build/bench/surface3d_bench" --benchmark_repetitions="$repetitions" \
    --benchmark_out="$csv" --benchmark_out_format=csv "$@" >"$build/bench.log" 2>&1

# name -> median wall time, median CPU time, unit, and the spread of the
# repetitions' wall times, (max - min) / median. Names lose the "/real_time"
# that wall-clock benchmarks carry.
awk -F, '
    /^"BM_/ {
        name = $1; gsub(/"/, "", name); sub(/\/real_time/, "", name)
        if (name ~ /_(mean|stddev|cv)$/) next
        if (sub(/_median$/, "", name)) { real[name] = $3; cpu[name] = $4; unit[name] = $5; next }
        if (!(name in lo) || $3 < lo[name]) lo[name] = $3
        if (!(name in hi) || $3 > hi[name]) hi[name] = $3
        if (!(name in real)) { real[name] = $3; cpu[name] = $4; unit[name] = $5; order[++n] = name }
    }
    END {
        for (i = 1; i <= n; ++i) {
            k = order[i]
            spread = real[k] > 0 ? 100 * (hi[k] - lo[k]) / real[k] : 0
            printf "%s %s %s %s %.1f\n", k, real[k], cpu[k], unit[k], spread
        }
    }' "$csv" >"$work/medians"

echo
printf "%-36s %12s %12s %8s\n" "benchmark (median of $repetitions)" "wall" "cpu" "spread"
while read -r name wall cpu unit spread; do
    printf "%-36s %9.3f %-2s %9.3f %-2s %7s%%\n" "$name" "$wall" "$unit" "$cpu" "$unit" "$spread"
done <"$work/medians"

# The median wall time of a benchmark, or - when it did not run.
wall() { awk -v k="$1" '$1 == k { t = $2 } END { if (t == "") print "-"; else printf "%.2f\n", t }' "$work/medians"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }

echo
echo "pass against the floor (wall ms; ratio = pass / floor; targets: 1 thread 2.0 or less, all cores 1.0 or less)"
printf "%6s %9s %11s %9s %11s %7s %11s %7s\n" N floor "floor,core" fill "pass 1 thr" ratio "pass cores" ratio
for n in 50 200 1000 2000; do
    floor=$(wall "BM_Floor/$n")
    one=$(wall "BM_Pass/$n/threads:1")
    all=$(wall "BM_Pass/$n/threads:0")
    printf "%6s %9s %11s %9s %11s %7s %11s %7s\n" "$n" "$floor" "$(wall "BM_FloorCoreProjection/$n")" \
        "$(wall "BM_Fill/$n")" "$one" "$(ratio "$one" "$floor")" "$all" "$(ratio "$all" "$floor")"
done
echo "floor: C++ doubles, inline double projection, one thread; floor,core: the same with the core's projection"
echo "threads speed-up at N = 2000 (1 thread / all cores, target 1.8 or more): $(ratio "$(wall BM_Pass/2000/threads:1)" "$(wall BM_Pass/2000/threads:0)")"

echo
# Nanoseconds per point of a block benchmark: the inverse of its median items per second.
per_point() {
    awk -F, -v k="\"$1_median\"" '$1 == k && $7 > 0 { t = 1e9 / $7 } END { if (t == "") print "-"; else printf "%.2f\n", t }' "$csv"
}
echo "evaluation (ns per point; targets: the block evaluator, which the pass uses, 5 or less for the cubic and no"
echo "slower than C++ long double for exp and sincos)"
printf "%-8s %8s %8s %12s %9s %8s\n" formula point block "long double" ratio double
for f in exp sincos cubic; do
    b=$(per_point "BM_EvaluateBlock/$f")
    l=$(wall "BM_LongDouble/$f")
    printf "%-8s %8s %8s %12s %9s %8s\n" "$f" "$(wall "BM_Evaluate/$f")" "$b" "$l" "$(ratio "$b" "$l")" "$(wall "BM_Double/$f")"
done
echo "exp: -4*exp(-x^2-y^2)  sincos: sin(x)*cos(y)+sqrt(abs(x*y))  cubic: x^3-3*x*y^2"

echo
echo "axes over 500 x 500 (wall ms; target: 5 or less added to a pass)"
printf "%6s %12s %12s %12s\n" N "axes alone" "pass" "pass + axes"
for n in 50 200; do
    printf "%6s %12s %12s %12s\n" "$n" "$(wall BM_Axes)" "$(wall "BM_Pass/$n/threads:1")" "$(wall "BM_PassWithAxes/$n")"
done

echo
echo "options against the plain pass (wall ms; targets: colour by height 1.15, smooth K = 3 3.0, two surfaces 2.3)"
plain=$(wall "BM_Pass/1000/threads:0")
row() { printf "%-52s %9s %7s\n" "$1" "$2" "$(ratio "$2" "$3")"; }
row "plain pass, N = 1000, every core" "$plain" "$plain"
row "colour by height over a given range" "$(wall "BM_PassByHeightFixedRange/1000/threads:0")" "$plain"
row "colour by height over the heights drawn" "$(wall "BM_PassByHeight/1000/threads:0")" "$plain"
row "  of which the range (GridHeights)" "$(wall "BM_GridHeights/1000/threads:0")" "$plain"
row "holes (none on the default surface)" "$(wall "BM_PassCut/1000/options:1")" "$plain"
row "holes and a height range cutting the dip" "$(wall "BM_PassCut/1000/options:2")" "$plain"
row "ten level lines across the heights drawn" "$(wall "BM_PassLines/1000/lines:1")" "$plain"
row "ten level lines given" "$(wall "BM_PassLines/1000/lines:2")" "$plain"
row "mesh lines, every tenth grid line" "$(wall "BM_PassLines/1000/lines:3")" "$plain"
row "mesh lines, every grid line" "$(wall "BM_PassLines/1000/lines:4")" "$plain"
row "sphere's halves, against halves without a rim" "$(wall "BM_Sphere/1000/rim:1")" "$(wall "BM_Sphere/1000/rim:0")"
for n in 1000 2000; do
    row "two surfaces against one, N = $n" "$(wall "BM_Scene/$n/surfaces:2")" "$(wall "BM_Scene/$n/surfaces:1")"
done
smooth=$(wall "BM_Smooth/1000/K:1")
for k in 2 3 4; do row "smooth edges K = $k, N = 1000, one thread" "$(wall "BM_Smooth/1000/K:$k")" "$smooth"; done

echo
echo "animations: 60 frames of an orbit, N = 200, 500 x 500 (wall ms; target: WebP 1.5 or less)"
passes=$(wall "BM_PassesAndPngs")
row "60 passes and 60 PNGs encoded" "$passes" "$passes"
row "animated WebP, lossless" "$(wall "BM_Animation/gif:0")" "$passes"
row "animated GIF" "$(wall "BM_Animation/gif:1")" "$passes"
row "frames one at a time on every core" "$(wall "BM_Frames/parallel:0")" "$(wall "BM_Frames/parallel:0")"
row "a frame a core, one thread each" "$(wall "BM_Frames/parallel:1")" "$(wall "BM_Frames/parallel:0")"

# The best wall time of $runs runs of a command, in seconds.
best_of() {
    local best="" start elapsed
    for ((r = 0; r < runs; ++r)); do
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
        elapsed=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
        if [ -z "$best" ] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$elapsed; fi
    done
    echo "$best"
}

# The default surface in gnuplot: the same formula and (N+1) x (N+1) grid over
# -2 .. 2, pm3d quadrangles sorted by depth and lit, into a 500 x 500 PNG.
gnuplot_script() {
    cat <<EOF
set terminal pngcairo size 500,500
set output '$work/gnuplot.png'
set xrange [-2:2]
set yrange [-2:2]
set samples $(($1 + 1)), $(($1 + 1))
set isosamples $(($1 + 1)), $(($1 + 1))
set pm3d depthorder lighting primary 0.5 specular 0.2
unset key
unset colorbox
splot -4*exp(-x**2-y**2) with pm3d
EOF
}

echo
if command -v gnuplot >/dev/null; then
    echo "whole process, default formula, 500 x 500 PNG, best of $runs (s; $(gnuplot --version))"
    printf "%6s %16s %14s %8s\n" N surface3d-render "gnuplot pm3d" ratio
    for n in $sizes; do
        gnuplot_script "$n" >"$work/surface.gp"
        ours=$(best_of "$render" --segments-x "$n" --segments-y "$n" -o "$work/surface3d.png")
        theirs=$(best_of gnuplot "$work/surface.gp")
        printf "%6s %16s %14s %8s\n" "$n" "$ours" "$theirs" "$(ratio "$theirs" "$ours")"
        echo "$n $ours $theirs" >>"$work/process"
    done
    echo "ratio = gnuplot / surface3d-render; target at N = 1000: 50 or more"
else
    echo "gnuplot is not installed: no comparison (apt-get install gnuplot-nox)"
    printf "%6s %16s\n" N surface3d-render
    for n in $sizes; do
        ours=$(best_of "$render" --segments-x "$n" --segments-y "$n" -o "$work/surface3d.png")
        printf "%6s %16s\n" "$n" "$ours"
        echo "$n $ours -" >>"$work/process"
    done
fi
echo "target: surface3d-render at N = 2000 under 0.5 s"

peak=-
if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o "$work/peak" "$render" --segments-x 2000 --segments-y 2000 -o "$work/surface3d.png"
    peak=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/peak")
    echo "peak memory of surface3d-render at N = 2000: $peak MB (target under 50 MB)"
else
    echo "GNU time is not installed: no peak memory (apt-get install time)"
fi

# The table for the README: wall times in ms (benchmarks, medians) and s
# (whole processes, best of $runs).
process() { awk -v n="$1" -v f="$2" '$1 == n { v = $f } END { print (v == "" ? "-" : v) }' "$work/process" 2>/dev/null || echo -; }
echo
echo "| N x N | floor | pass, 1 thread | ratio | pass, $(nproc) threads | ratio | 1 thread / all | surface3d-render | gnuplot pm3d | gnuplot / ours |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for n in 1000 2000; do
    floor=$(wall "BM_Floor/$n")
    one=$(wall "BM_Pass/$n/threads:1")
    all=$(wall "BM_Pass/$n/threads:0")
    ours=$(process "$n" 2)
    theirs=$(process "$n" 3)
    echo "| $n | $floor ms | $one ms | $(ratio "$one" "$floor") | $all ms | $(ratio "$all" "$floor") |" \
        "$(ratio "$one" "$all") | $ours s | $theirs s | $(ratio "$theirs" "$ours") |"
done
echo
echo "targets: pass on all cores / floor 1.0 or less (N = 1000, 2000), 1 thread / floor 2.0 or less;"
echo "gnuplot / ours 50 or more at N = 1000; 1 thread / all at N = 2000 1.8 or more;" \
    "peak memory at N = 2000: $peak MB (under 50)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
