#!/usr/bin/env bash
# The board's three figures, on this machine:
#   1. runs verified per second per core, for a run of 3 emulated minutes;
#   2. the 99th percentile of board reads with 1,000 readers at once (wrk),
#      with 60,000 names listed, the best fifty runs of 44,000 characters;
#   3. runs verified through PostgreSQL with 1, 2 and 4 workers.
# Usage: bench/board_bench.sh BUILD_DIR [FIGURES]   (farrowick, farrowick-board,
# bench/board_seed and the tests' board_fake_verifier built there; FIGURES
# such as 23 for some of them, all by default)
set -euo pipefail
build=$(cd "${1:?usage: bench/board_bench.sh BUILD_DIR [FIGURES]}" && pwd)
figures=${2:-123}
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

player=0123456789abcdef0123456789abcdef
post_run() { # name, run: prints the run's id
    curl -s -X POST "http://127.0.0.1:$port/api/runs" \
        -d "{\"name\":\"$1\",\"run\":\"$2\",\"round\":0,\"player\":\"$player\"}" |
        sed -n 's/.*"id":"\([0-9a-f]*\)".*/\1/p'
}

# The link fragment of a run of the stand-in verifier: its words as the
# run's command line.
fake_run() { # words, end in ms
    printf 'version 1\nclock 1000\nargs "%s"\nend %s\n' "$1" "$2" > "$scratch/fake.run"
    link=$("$game" --link "$scratch/fake.run")
    echo "${link#*#run=}"
}

wait_until_verified() { # the id of the last run sent
    local last=$1
    for _ in $(seq 6000); do
        status=$(curl -s "http://127.0.0.1:$port/api/runs/$last" | sed -n 's/.*"status":"\([a-z]*\)".*/\1/p')
        [ "$status" != pending ] && [ -n "$status" ] && return 0
        sleep 0.05
    done
    echo "farrowick-board bench: run $last was not verified in time" >&2
    exit 1
}

if [[ $figures == *1* ]]; then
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
    # The same run each time: those after the first are refused as copies,
    # once played again.
    for i in $(seq $count); do last=$(post_run "bench" "$fragment"); done
    wait_until_verified "$last"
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
fi

if [[ $figures == *2* ]]; then
echo "== 2. board reads, 1,000 readers at once, 60,000 names, the best fifty runs of 44,000 characters"
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
# The store is filled directly (in memory when /dev/shm is there: its
# commits cost no disk), then read through the board's port.
seeded=$scratch/read
[ -d /dev/shm ] && seeded=$(mktemp -d /dev/shm/farrowick-board-bench-XXXXXX)
mkdir -p "$seeded"
"$build/bench/board_seed" "sqlite:$seeded/board.sqlite3" 60000 50 44000
start_board --data "$seeded" --workers 0
curl -s "http://127.0.0.1:$port/api/board" > "$scratch/board.json"
echo "one board read: $(wc -c < "$scratch/board.json") bytes"
wrk -t2 -c1000 -d15s --timeout 10s --latency "http://127.0.0.1:$port/api/board?category=live&day=all" |
    tee "$scratch/wrk.txt"
echo "p99 of GET /api/board at 1,000 readers: $(awk '$1 == "99%" {print $2}' "$scratch/wrk.txt")"
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
[ "$seeded" != "$scratch/read" ] && rm -rf "$seeded"
fi

[[ $figures == *3* ]] || exit 0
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
    slow=$(fake_run "slow arcade:100" 60000)
    for i in $(seq 300); do last=$(post_run "p$i" "$slow"); done
    begin=$(date +%s.%N)
    "$board" --no-http --workers "$workers" --database "$address" --verifier "$fake" > /dev/null &
    pids+=($!)
    wait_until_verified "$last"
    end=$(date +%s.%N)
    echo "$workers worker(s): $(echo "300 / ($end - $begin)" | bc -l | cut -c1-6) runs a second"
    kill "${pids[-1]}" "${pids[-2]}"
done
