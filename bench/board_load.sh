#!/usr/bin/env bash
# The board under load, as a public service runs it: PostgreSQL in a private
# cluster, two front ends and four workers. bench/board_load (C++) sends
# 1,000 board reads and 100 submissions of 10-second rounds a second, over
# both front ends and from many client addresses; during the load one front
# end and one worker are killed with SIGKILL and started again, and
# PostgreSQL is restarted (-m fast). At the end it waits for the queue to
# drain and checks that every accepted run ended exactly once and none was
# lost; it reports the reads' p50, p99 and max overall and after each fault.
# Usage: bench/board_load.sh [--build DIR] [--minutes N | --seconds N] [--scale F] [--report FILE]
#                            [--drain-seconds N]
#   --build DIR   the Release build with farrowick, farrowick-board and bench/board_load (build/normal)
#   --scale F     the rates times F (0.1: 100 reads and 10 submissions a second)
#   --report FILE where the report goes (default DIR/board-load-report.txt; the logs of a failed
#                 run are kept beside it, in FILE.logs)
#   --drain-seconds N  the most the queue is waited for after the load (300)
# Status 0 when every accepted run ended once and none was lost, 1 otherwise:
# never for a latency figure, which the report gives against its goal.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=$checkout/build/normal seconds=600 scale=1 report= drain=300
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --minutes) seconds=$(awk -v m="$2" 'BEGIN { if (m ~ /^[0-9]+([.][0-9]+)?$/) print m * 60; else print m }'); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --report) report=$2; shift 2 ;;
    --drain-seconds) drain=$2; shift 2 ;;
    *) echo "usage: bench/board_load.sh [--build DIR] [--minutes N | --seconds N] [--scale F] [--report FILE]" \
           "[--drain-seconds N]" >&2
       exit 2 ;;
    esac
done
for number in "$seconds" "$scale" "$drain"; do
    [[ $number =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "board_load.sh: '$number' is not a number" >&2; exit 2; }
done
report=${report:-$build/board-load-report.txt}
game=$build/farrowick board=$build/farrowick-board load=$build/bench/board_load
for program in "$game" "$board" "$load"; do
    [ -x "$program" ] || { echo "board_load.sh: $program is not built" >&2; exit 2; }
done
pg=/usr/lib/postgresql/15/bin
[ -x "$pg/initdb" ] || { echo "board_load.sh: PostgreSQL's binaries are not in $pg" >&2; exit 2; }
reads=$(awk -v s="$scale" 'BEGIN { print 1000 * s }')
submissions=$(awk -v s="$scale" 'BEGIN { print 100 * s }')
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/farrowick-board-load-XXXXXX")
as_tester=()
if [ "$(id -u)" = 0 ]; then
    chown nobody "$scratch"
    as_tester=(runuser -u nobody --)
fi
declare -A pid=()
passed=0
kill_now() { # pid: killed with SIGKILL and reaped, without the shell's "Killed" line
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    for p in "${pid[@]}"; do kill_now "$p"; done
    "${as_tester[@]}" "$pg/pg_ctl" -D "$scratch/pg" -m immediate -w stop > /dev/null 2>&1 || true
    if [ "$passed" != 1 ]; then
        rm -rf "$report.logs"
        mkdir -p "$report.logs"
        cp "$scratch"/*.log "$scratch"/*.err "$report.logs/" 2>/dev/null || true
        echo "board_load.sh: the logs are in $report.logs" >&2
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# PostgreSQL as the tests run it: a private cluster on a Unix socket only.
"${as_tester[@]}" "$pg/initdb" -D "$scratch/pg" -U board -A trust -N -E UTF8 --locale=C > "$scratch/initdb.log" 2>&1
pg_start() {
    "${as_tester[@]}" "$pg/pg_ctl" -D "$scratch/pg" -w -l "$scratch/pg.log" \
        -o "-k $scratch -c listen_addresses= -c max_connections=200" "$@" > /dev/null
}
pg_start start
"${as_tester[@]}" "$pg/createdb" -h "$scratch" -U board board
database="postgresql:///board?host=$scratch&user=board"

# The client's address from X-Forwarded-For, where the board takes it from
# a trusted proxy; before that, no rate, as all clients come from one address.
if "$board" --help | grep -q -- '--trusted-proxy'; then
    clients=(--trusted-proxy 127.0.0.1)
else
    clients=(--rate 0)
fi
port=()
start_front() { # which (1 or 2), port (0 for any)
    local out=$scratch/front$1.out
    : > "$out"
    "$board" --database "$database" --workers 0 --port "$2" "${clients[@]}" > "$out" 2>> "$scratch/front$1.err" &
    pid[front$1]=$!
    for _ in $(seq 200); do
        port[$1]=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$out")
        [ -n "${port[$1]}" ] && return 0
        sleep 0.05
    done
    echo "board_load.sh: front end $1 did not start" >&2
    cat "$scratch/front$1.err" >&2
    exit 1
}
start_worker() { # which (1 to 4)
    "$board" --database "$database" --no-http --workers 1 > /dev/null 2>> "$scratch/worker$1.err" &
    pid[worker$1]=$!
}
start_front 1 0
start_front 2 0
for w in 1 2 3 4; do start_worker "$w"; done

# The runs: one recorded ride (gas and spins, most crash before 12 s), varied by its clock.
keys=$scratch/ride.keys
{ echo "clock 1000"; echo "300 enter"; for t in $(seq 3000 300 11700); do echo "$t space"; done; } > "$keys"
"$game" --headless --dir "$scratch/game" --keys "$keys" --until 12000 --record "$scratch/ride.run" > /dev/null
# A few of them replayed by the game first: each a ride of its own.
rides=$("$load" --run "$scratch/ride.run" --sample 3 | while read -r fragment; do
    "$game" --verify "#run=$fragment" < /dev/null | sed -n 's/.*"ride":"\([0-9a-f]*\)".*/\1/p'
done | sort -u | wc -l)
[ "$rides" = 3 ] || { echo "board_load.sh: the varied runs do not replay as 3 rides of their own" >&2; exit 1; }

# The reads after each fault: 10 s, or a tenth of a short load.
window=$(awk -v s="$seconds" 'BEGIN { w = s / 10; print (w > 10 ? 10 : w) }')
features=$("$board" --help | grep -o -- '--\(threads\|trusted-proxy\|pending-minutes\|connections-per-address\)' |
    sort -u | tr '\n' ' ' || true)
"$load" --front "http://127.0.0.1:${port[1]}" --front "http://127.0.0.1:${port[2]}" --run "$scratch/ride.run" \
    --database "$database" --reads "$reads" --submissions "$submissions" --seconds "$seconds" \
    --faults "$scratch/faults.log" --window-seconds "$window" --drain-seconds "$drain" --report "$report" \
    --note "farrowick-board at $(git -C "$checkout" rev-parse --short HEAD 2>/dev/null || echo '?'), PostgreSQL 15, 2 front ends, 4 workers; its options of note: ${features:-none}" \
    --note "clients: ${clients[*]}" \
    --verdict-log "$scratch/worker1.err" --verdict-log "$scratch/worker2.err" \
    --verdict-log "$scratch/worker3.err" --verdict-log "$scratch/worker4.err" > "$scratch/load.out" 2> "$scratch/load.err" &
pid[load]=$!
for _ in $(seq 200); do grep -q 'load started' "$scratch/load.out" 2>/dev/null && break; sleep 0.05; done
began=$(date +%s.%N)

# The faults, at set times of the load.
fault_at() { # fraction of the load, name
    local at
    at=$(awk -v b="$began" -v s="$seconds" -v f="$1" 'BEGIN { printf "%.3f", b + s * f }')
    while awk -v a="$at" -v n="$(date +%s.%N)" 'BEGIN { exit !(n < a) }'; do sleep 0.05; done
    echo "$(date +%s%3N) $2" >> "$scratch/faults.log"
}
fault_at 0.2 front-end-killed
kill_now "${pid[front1]}"
sleep 1
start_front 1 "${port[1]}"
fault_at 0.45 worker-killed
kill_now "${pid[worker1]}"
sleep 1
start_worker 1
fault_at 0.7 postgres-restarted
"${as_tester[@]}" "$pg/pg_ctl" -D "$scratch/pg" -w -m fast restart -l "$scratch/pg.log" \
    -o "-k $scratch -c listen_addresses= -c max_connections=200" > /dev/null

status=0
wait "${pid[load]}" || status=$?
unset 'pid[load]'
cat "$scratch/load.out"
[ -s "$scratch/load.err" ] && cat "$scratch/load.err" >&2
echo "board_load.sh: the report is in $report"
[ "$status" = 0 ] && passed=1
exit "$status"
