#!/usr/bin/env bash
# Soak: the game played headless for a long time with random keys, in Arcade,
# in Simulation and in master mode, many rounds with restarts in between.
#   scripts/soak.sh [EMULATED_MINUTES_PER_MODE (default 120)]
# Needs build/sanitize (the program) and build/normal (bench/soak_memory).
# Fails on a sanitizer report, an error report, a score file that does not
# load, a second run that differs from the first, or heap that grows between
# rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-120}
sanitized=${FARROWICK_SANITIZED:-build/sanitize/farrowick}
memory_watch=${FARROWICK_SOAK_MEMORY:-build/normal/bench/soak_memory}
out=${FARROWICK_SOAK_OUT:-build/soak}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
rm -rf "$out" && mkdir -p "$out"
ms=$((minutes * 60000))

# Seeded random keys: mostly gas and brake, some "~", arrows, other letters
# and Enter (in Simulation every Enter comes right after a down arrow, which
# moves the title menu from Arcade to Simulation). Esc only at the end.
keys() { # SEED MODE MS
    awk -v seed="$1" -v mode="$2" -v ms="$3" 'BEGIN {
        srand(seed); t = 500
        n = split("space space space space space b b b ~ left right a z q 1 tab x", ride, " ")
        while (t < ms) {
            if (rand() < 0.06) {
                if (mode == "sim") { printf "%d down\n", t; t += 1 }
                printf "%d enter\n", t
            } else printf "%d %s\n", t, ride[int(rand() * n) + 1]
            t += 20 + int(rand() * 400)
        }
        for (i = 0; i < 40; i++) printf "%d esc\n", ms + 500 * i
    }'
}

play() { # MODE RUN
    local mode=$1 run=$2 dir="$out/$1" word=""
    [ "$mode" = master ] && word=brixwold
    rm -rf "$dir/game-$run"
    set +e
    "$sanitized" --headless --dir "$dir/game-$run" --keys "$dir/keys" --clock 1000 \
        --until $((ms + 60000)) --trace "$dir/trace-$run" --log "$dir/log-$run" $word \
        > /dev/null 2> "$dir/stderr-$run"
    echo $? > "$dir/status-$run"
    set -e
}

soak_mode() { # MODE SEED
    local mode=$1 dir="$out/$1"
    mkdir -p "$dir"
    keys "$2" "$mode" "$ms" > "$dir/keys"
    play "$mode" 1 & play "$mode" 2 & wait
    local word="" host_start host_end
    [ "$mode" = master ] && word=brixwold
    rm -rf "$dir/memory-game"
    "$memory_watch" "$dir/memory-game" "$dir/keys" $((ms + 60000)) $word > "$dir/memory" 2>&1 \
        && echo 0 > "$dir/memory-status" || echo $? > "$dir/memory-status"
}

host_start=$(date +%s.%N)
soak_mode arcade 11 & soak_mode sim 22 & soak_mode master 33 & wait
host_end=$(date +%s.%N)

failed=0
fail() { echo "soak: $*"; failed=1; }
printf '%-7s %8s %7s %12s %s\n' mode rounds status emulated_ms memory
for mode in arcade sim master; do
    dir="$out/$mode"
    status=$(cat "$dir/status-1")
    rounds=$(grep -c ' mode$' "$dir/log-1" || true)
    frames=$(($(wc -l < "$dir/trace-1") - 1))
    last=$(tail -n 1 "$dir/log-1" | cut -d' ' -f1)
    printf '%-7s %8s %7s %12s %s\n' "$mode" "$(awk -F, 'NR>1{print $1}' "$dir/trace-1" | sort -u | wc -l)" \
        "$status" "$last" "$(tail -n 1 "$dir/memory")"
    echo "        ride frames $frames, mode sets (start-ups and announcements) $rounds"
    [ "$status" = 0 ] || fail "$mode: status $status"
    [ -s "$dir/stderr-1" ] && fail "$mode: standard error not empty: $(head -c 2000 "$dir/stderr-1")"
    grep -q ' error ' "$dir/log-1" && fail "$mode: error report: $(grep ' error ' "$dir/log-1" | head -1)"
    cmp -s "$dir/trace-1" "$dir/trace-2" || fail "$mode: second run's trace differs"
    cmp -s "$dir/log-1" "$dir/log-2" || fail "$mode: second run's log differs"
    cmp -s "$dir/game-1/bikehigh.sco" "$dir/game-2/bikehigh.sco" || fail "$mode: second run's score file differs"
    [ "$(cat "$dir/memory-status")" = 0 ] || fail "$mode: memory: $(tail -n 1 "$dir/memory")"
    # Every restart reloads the score file (a file that did not load would
    # have stopped the run with an error report); the last one must load too.
    cp "$dir/game-1/bikehigh.sco" "$dir/last.sco"
    rm -rf "$dir/reload" && mkdir -p "$dir/reload" && cp "$dir/last.sco" "$dir/reload/bikehigh.sco"
    "$sanitized" --headless --dir "$dir/reload" --until 100 > /dev/null 2>&1 || fail "$mode: final score file does not load"
    rm -f "$dir/trace-2"
done
awk -v a="$host_start" -v b="$host_end" 'BEGIN { printf "host time %.1f s for %s emulated minutes in each mode\n", b - a, ARGV[1] }' "$minutes"
exit $failed
