#!/usr/bin/env bash
# How fast a run of 3 emulated minutes is verified (farrowick --verify), as a
# multiple of real time: 180 s of play over the wall time of one verification,
# the median of several. Two runs: the golden Arcade keys played on to 180 s
# (one ride, then the title screen), and seeded keys that ride round after
# round in Arcade.
#   bench/verify_speed.sh BUILD_DIR [TIMES (default 9)]
set -euo pipefail
game=$(cd "${1:?usage: bench/verify_speed.sh BUILD_DIR [TIMES]}" && pwd)/farrowick
times=${2:-9}
checkout=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/farrowick-verify-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
ms=180000

cp "$checkout/tests/golden/arcade/run.keys" "$scratch/golden.keys"
# Gas, brake and flips, and an Enter now and then to start the next round.
awk -v ms=$ms 'BEGIN {
    srand(23); t = 500; printf "clock 1000\n"
    n = split("space space space space space b b b ~ left right", ride, " ")
    while (t < ms) {
        if (rand() < 0.06) printf "%d enter\n", t
        else printf "%d %s\n", t, ride[int(rand() * n) + 1]
        t += 20 + int(rand() * 400)
    }
}' > "$scratch/rides.keys"

for name in golden rides; do
    "$game" --headless --keys "$scratch/$name.keys" --dir "$scratch/$name" --until $ms \
        --record "$scratch/$name.run" > /dev/null
    walls=()
    for _ in $(seq "$times"); do
        begin=$(date +%s%N)
        "$game" --verify "$scratch/$name.run" > "$scratch/$name.json"
        walls+=($(( $(date +%s%N) - begin )))
    done
    median=$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(( (times + 1) / 2 ))p")
    rounds=$(grep -o '"mode"' "$scratch/$name.json" | wc -l)
    awk -v ns="$median" -v ms=$ms -v name="$name" -v rounds="$rounds" 'BEGIN {
        printf "verify of a %d s run (%s keys, %d rounds): %.1f ms, %.0fx real time\n",
            ms / 1000, name, rounds, ns / 1e6, ms * 1e6 / ns }'
done
