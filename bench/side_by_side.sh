#!/usr/bin/env bash
# The costs that docs/measurements.md compares, measured one after the other
# in one run on one machine, so that each figure stands beside its floor:
# the headless ride frame beside a page-sized memset, each screen against
# real time beside the ride, verification of a
# 3-minute run against real time, the window filling 1920 x 1080 and
# 3840 x 2160 (software drawing under Xvfb), the browser's ride beside a bare
# canvas, two clips' sizes and times, and the wasm's gzipped size.
# Needs the release build (build/normal, with benchmarks) and the web build
# (build/web), as ./check leaves them.
#   bench/side_by_side.sh
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
program=build/normal/farrowick

echo "## ride frame beside a 512 KB memset"
build/normal/bench/farrowick_bench --benchmark_filter='RideFrame' --benchmark_repetitions=3 \
    --benchmark_counters_tabular=true 2>&1 | grep -v '^\*\*\*WARNING'

echo "## each screen as a multiple of real time, beside the ride frame"
build/normal/bench/farrowick_bench --benchmark_filter='Screen' --benchmark_counters_tabular=true 2>&1 |
    grep -v '^\*\*\*WARNING'

echo "## verification of a 3-minute run"
bench/verify_speed.sh build/normal 5

echo "## the window, fullscreen, software drawing"
for screen in 1920x1080 3840x2160; do
    SCREEN=$screen WINDOW_S=15 scripts/cpu_in_window.sh "$program" --fullscreen
done

echo "## clips"
clip() { # NAME OPTIONS...: size and time of one clip
    local name=$1
    shift
    local start
    start=$(date +%s%N)
    "$program" --headless --dir "$dir/game-$name" "$@" --clip "$dir/$name.gif" > /dev/null
    awk -v name="$name" -v bytes="$(stat -c %s "$dir/$name.gif")" -v ns="$(($(date +%s%N) - start))" \
        'BEGIN { printf "%s: %d bytes, %.2f s\n", name, bytes, ns / 1e9 }'
}
clip ride --keys tests/golden/arcade/run.keys --clip-from 3000 --clip-to 13000
clip title --clock 1000 --until 10000

echo "## wasm"
printf 'farrowick.wasm: %d bytes, %d with gzip -9\n' "$(stat -c %s build/web/site-program/farrowick.wasm)" \
    "$(gzip -9 -c build/web/site-program/farrowick.wasm | wc -c)"

echo "## the browser"
NODE_PATH=build/web/npm/node_modules node tests/hosts/web/measure.cjs
