#!/usr/bin/env bash
# The benchmarks, briefly, and the peak memory of a headless run. They
# report; only a benchmark that cannot run fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/normal --target farrowick_bench -j "$(nproc)" > /dev/null
build/normal/bench/farrowick_bench --benchmark_min_time=0.2 \
    --benchmark_counters_tabular=true 2>&1 | grep -v '^\*\*\*WARNING'
bench/verify_speed.sh build/normal 5
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '1000 enter\n' > "$dir/keys"
for s in $(seq 3000 400 60000); do printf '%d space\n' "$s"; done >> "$dir/keys"
/usr/bin/time -f '%M' -o "$dir/peak" build/normal/farrowick --headless --dir "$dir/game" \
    --keys "$dir/keys" --clock 1000 --until 120000 > /dev/null 2>&1
echo "peak resident memory of a 2-minute headless run: $(cat "$dir/peak") KB (target under 32768 KB)"
