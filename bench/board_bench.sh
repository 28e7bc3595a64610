#!/usr/bin/env bash
# The board's two figures, on this machine:
#   1. runs verified per second per core, for a run of 3 emulated minutes;
#   2. the 99th percentile of board reads with 1,000 readers at once (wrk).
# Usage: bench/board_bench.sh BUILD_DIR   (farrowick, farrowick-board and,
# for filling the board, the tests' board_fake_verifier built there)
set -euo pipefail
build=$(cd "${1:?usage: bench/board_bench.sh BUILD_DIR}" && pwd)
checkout=$(cd "$(dirname "$0")/.." && pwd)
game=$build/farrowick
board=$build/farrowick-board
fake=$build/board_fake_verifier
scratch=$(mktemp -d "${TMPDIR:-/tmp}/farrowick-board-bench-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Starts the board in the background; sets port.
start_board() {
    "$board" --port 0 --rate 0 "$@" > "$scratch/board.out" 2> "$scratch/board.err" &
    pids+=($!)
    for _ in $(seq 100); do
        port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$scratch/board.out")
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    cat "$scratch/board.err" >&2
    exit 1
}

post_run() { # name, run
    curl -s -o /dev/null -w '%{http_code}' -X POST "http://127.0.0.1:$port/api/runs" \
        -d "{\"name\":\"$1\",\"run\":\"$2\"}"
}

wait_until_verified() { # count of runs
    local last=$1
    for _ in $(seq 6000); do
        status=$(curl -s "http://127.0.0.1:$port/api/runs/$last" | sed -n 's/.*"status":"\([a-z]*\)".*/\1/p')
        [ "$status" != pending ] && [ -n "$status" ] && return 0
        sleep 0.05
    done
    echo "farrowick-board bench: run $last was not verified in time" >&2
    exit 1
}

# A run of 3 emulated minutes: the golden arcade keys, played on to 180 s.
keys=$scratch/run.keys
cp "$checkout/tests/golden/arcade/run.keys" "$keys"
echo "== 1. verification, a run of 180 emulated seconds"
if "$game" --help 2>&1 | grep -q -- '--verify'; then
    "$game" --headless --keys "$keys" --dir "$scratch/d" --until 180000 --record "$scratch/run.run" > /dev/null
    link=$("$game" --link "$scratch/run.run")
    fragment=${link#*#run=}
    count=20
    start_board --data "$scratch/verify" --workers 1
    begin=$(date +%s.%N)
    for i in $(seq $count); do post_run "bench$i" "$fragment" > /dev/null; done
    wait_until_verified $count
    end=$(date +%s.%N)
    echo "through the board, 1 worker: $(echo "$count / ($end - $begin)" | bc -l | cut -c1-6) runs a second"
    kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
    one=(--verify "#run=$fragment")
else
    echo "(this farrowick has no --verify yet: the headless replay of the same keys, the verifier's core)"
    one=(--headless --keys "$keys" --dir "$scratch/d" --until 180000)
fi
runs=10
: > "$scratch/time"
for _ in $(seq $runs); do
    (cd / && /usr/bin/time -a -f '%U %S' -o "$scratch/time" "$game" "${one[@]}" > /dev/null)
done
cpu=$(awk '{ total += $1 + $2 } END { print total }' "$scratch/time")
echo "one process at a time: $(echo "$runs / $cpu" | bc -l | cut -c1-6) runs verified per CPU second (per core)"

echo "== 2. board reads, 1,000 readers at once"
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
start_board --data "$scratch/read" --workers 2 --verifier "$fake"
clock=$(curl -s -X POST "http://127.0.0.1:$port/api/tickets" | sed -n 's/.*"clock":\([0-9]*\).*/\1/p')
for i in $(seq 1000); do post_run "player$i" "ok-60000-${clock}_arcade-$((i * 7 % 5000))-0" > /dev/null; done
wait_until_verified 1000
wrk -t2 -c1000 -d15s --timeout 10s --latency "http://127.0.0.1:$port/api/board?category=open&day=all" |
    tee "$scratch/wrk.txt"
echo "p99 of GET /api/board (1,000 runs listed, top 50 answered): $(awk '$1 == "99%" {print $2}' "$scratch/wrk.txt")"

echo "== 3. 300 runs through PostgreSQL with 1, 2 and 4 workers"
# Each verification is the tests' stand-in, taking 30 ms without CPU: what
# is measured is how the workers share the queue, not the game's speed.
pg=/usr/lib/postgresql/15/bin
if [ ! -x "$pg/initdb" ]; then
    echo "(PostgreSQL's binaries are not in $pg: skipped)"
    exit 0
fi
as_tester=()
if [ "$(id -u)" = 0 ]; then
    chown nobody "$scratch"
    as_tester=(runuser -u nobody --)
fi
"${as_tester[@]}" "$pg/initdb" -D "$scratch/pg" -U board -A trust -N > "$scratch/initdb.log" 2>&1
"${as_tester[@]}" "$pg/pg_ctl" -D "$scratch/pg" -w -l "$scratch/pg.log" \
    -o "-k $scratch -c listen_addresses= -c max_connections=100" start > /dev/null
trap '"${as_tester[@]}" "$pg/pg_ctl" -D "$scratch/pg" -m immediate -w stop > /dev/null 2>&1 || true; cleanup' EXIT
for workers in 1 2 4; do
    "${as_tester[@]}" "$pg/createdb" -h "$scratch" -U board "bench$workers"
    address="postgresql:///bench$workers?host=$scratch&user=board"
    start_board --database "$address" --workers 0
    for i in $(seq 300); do post_run "p$i" "slow-60000-0_arcade-$i-0" > /dev/null; done
    begin=$(date +%s.%N)
    "$board" --no-http --workers "$workers" --database "$address" --verifier "$fake" > /dev/null &
    pids+=($!)
    wait_until_verified 300
    end=$(date +%s.%N)
    echo "$workers worker(s): $(echo "300 / ($end - $begin)" | bc -l | cut -c1-6) runs a second"
    kill "${pids[-1]}" "${pids[-2]}"
done
