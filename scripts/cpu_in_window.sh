#!/usr/bin/env bash
# CPU use of the game in a window at 60 frames a second, during a scripted
# ride under Xvfb: utime + stime of the process over a 20 s window, from
# /proc/PID/stat, as a share of one core.
#   scripts/cpu_in_window.sh [PROGRAM (default build/normal/farrowick)]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/normal/farrowick}
window_s=20
dir=$(mktemp -d)
cleanup() {
    [ -n "${game:-}" ] && kill "$game" 2> /dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2> /dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > "$dir/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
# Enter at the title, then gas now and then: a ride of many ramps, no crash
# needed for the window to be busy drawing frames.
{ echo "1000 enter"; for s in $(seq 3000 700 40000); do echo "$s space"; done; echo "60000 esc"; } > "$dir/keys"
env DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ${SDL_RENDER_DRIVER:+SDL_RENDER_DRIVER=$SDL_RENDER_DRIVER} "$program" --dir "$dir/game" \
    --keys "$dir/keys" --clock 1000 --mute > /dev/null 2> "$dir/game.log" &
game=$!
sleep 5 # start-up, the intro zoom: then measure the ride
ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$window_s"
after=$(ticks)
awk -v a="$before" -v b="$after" -v hz="$hz" -v s="$window_s" \
    'BEGIN { printf "cpu in window: %.2f %% of one core over %d s (target at most 5 %%)\n", 100 * (b - a) / hz / s, s }'
