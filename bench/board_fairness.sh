#!/usr/bin/env bash
# One address's flood of the longest runs against another address's short
# run, through a real board with one worker and the game as its verifier:
# 30 runs of 2 emulated hours sent at once from 127.0.0.2 (the most the
# default rate takes in a minute), each riding round after round, then one
# run of a minute from 127.0.0.3. Prints what the flood was answered, and
# how long the short run waited from its 202 to its verdict.
#   bench/board_fairness.sh BUILD_DIR [BOARD_OPTION]...
# (farrowick and farrowick-board built there; the options go to the board,
# e.g. --address-minutes 1000000 --pending-minutes 1000000 for no bounds.)
set -euo pipefail
build=$(cd "${1:?usage: bench/board_fairness.sh BUILD_DIR [BOARD_OPTION]...}" && pwd)
shift
game=$build/farrowick
board=${FARROWICK_BOARD:-$build/farrowick-board}
checkout=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/farrowick-fairness-XXXXXX")
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# The flood's run: gas, brake, flips and an Enter now and then for 2 hours,
# as many keys as a link of 64 KB holds.
awk -v ms=7200000 'BEGIN {
    srand(23); t = 500; printf "clock 1000\n"
    n = split("space space space space space b b b ~ left right", ride, " ")
    while (t < ms) {
        if (rand() < 0.06) printf "%d enter\n", t
        else printf "%d %s\n", t, ride[int(rand() * n) + 1]
        t += 20 + int(rand() * 1300)
    }
}' > "$scratch/flood.keys"
"$game" --headless --dir "$scratch/flood" --keys "$scratch/flood.keys" --until 7200000 \
    --record "$scratch/flood.run" > /dev/null
"$game" --headless --dir "$scratch/short" --keys "$checkout/tests/golden/arcade/run.keys" --until 60000 \
    --record "$scratch/short.run" > /dev/null
flood=$("$game" --link "$scratch/flood.run")
flood=${flood#*#run=}
short=$("$game" --link "$scratch/short.run")
short=${short#*#run=}

"$board" --port 0 --data "$scratch/board" --workers 1 --verifier "$game" "$@" \
    > "$scratch/board.out" 2> "$scratch/board.err" &
pid=$!
port=
for _ in $(seq 100); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$scratch/board.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { cat "$scratch/board.err" >&2; exit 1; }

post() { # from, run, player: prints the status and the body
    curl -s --interface "$1" -o "$scratch/answer" -w '%{http_code}' -X POST "http://127.0.0.1:$port/api/runs" \
        -d "{\"run\":\"$2\",\"round\":0,\"player\":\"$3\"}"
    echo " $(cat "$scratch/answer")"
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

declare -A answers=()
for _ in $(seq 30); do
    status=$(post 127.0.0.2 "$flood" aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa | cut -d' ' -f1)
    answers[$status]=$(( ${answers[$status]:-0} + 1 ))
done
for status in "${!answers[@]}"; do echo "the flood's runs answered $status: ${answers[$status]}"; done
sent=$(now_ms)
id=$(post 127.0.0.3 "$short" bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb | sed -n 's/.*"id":"\([0-9a-f]*\)".*/\1/p')
[ -n "$id" ] || { echo "the short run was not taken" >&2; exit 1; }
for _ in $(seq 12000); do
    status=$(curl -s "http://127.0.0.1:$port/api/runs/$id" | sed -n 's/.*"status":"\([a-z]*\)".*/\1/p')
    [ "$status" != pending ] && break
    sleep 0.02
done
echo "the short run from another address: $status $(( $(now_ms) - sent )) ms after its 202"
echo "verifications: $(grep -c 'at=verdict' "$scratch/board.err" || true) verdicts, seconds each:" \
    "$(sed -n 's/^at=verdict.* seconds=\([0-9.]*\).*/\1/p' "$scratch/board.err" | sort -n | sed -n '1p;$p' | paste -sd' ')"
