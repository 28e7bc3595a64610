#!/usr/bin/env bash
# CPU use of the game in a window at 60 frames a second, during a scripted
# ride under Xvfb: utime + stime of the process over a 20 s window, from
# /proc/PID/stat, as a share of one core; the X server's likewise, and the
# game's resident memory (VmRSS, and its peak VmHWM) at the end.
#   scripts/cpu_in_window.sh [PROGRAM (default build/normal/farrowick) [GAME OPTION...]]
#   SCREEN=3840x2160 scripts/cpu_in_window.sh build/normal/farrowick --fullscreen
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/normal/farrowick}
shift || true
screen=${SCREEN:-1024x768}
window_s=${WINDOW_S:-20}
dir=$(mktemp -d)
cleanup() {
    [ -n "${game:-}" ] && kill "$game" 2> /dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2> /dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
# The X server takes a display number no other has (a number picked at
# random could be another run's, whose game would then be measured).
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3> "$dir/display" > "$dir/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    [ -s "$dir/display" ] && break
    sleep 0.1
done
[ -s "$dir/display" ] || { echo "cpu_in_window: Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
display=:$(head -n 1 "$dir/display")
# Enter at the title, then gas now and then: a ride of many ramps, no crash
# needed for the window to be busy drawing frames.
{ echo "1000 enter"; for s in $(seq 3000 700 40000); do echo "$s space"; done; echo "60000 esc"; } > "$dir/keys"
env DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$dir/config" \
    ${SDL_RENDER_DRIVER:+SDL_RENDER_DRIVER=$SDL_RENDER_DRIVER} "$program" --dir "$dir/game" \
    --keys "$dir/keys" --clock 1000 --mute "$@" > /dev/null 2> "$dir/game.log" &
game=$!
sleep 5 # start-up, the intro zoom: then measure the ride
kill -0 "$game" 2> /dev/null || { echo "cpu_in_window: the game ended early:" >&2; cat "$dir/game.log" >&2; exit 1; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks "$game") xbefore=$(ticks "$xvfb")
sleep "$window_s"
after=$(ticks "$game") xafter=$(ticks "$xvfb")
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$game/status")
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$game/status")
threads=$(awk '/Threads/ { print $2 }' "/proc/$game/status")
awk -v a="$before" -v b="$after" -v xa="$xbefore" -v xb="$xafter" -v hz="$hz" -v s="$window_s" \
    -v rss="$rss" -v peak="$peak" -v threads="$threads" -v screen="$screen" -v opts="$*" \
    'BEGIN { printf "screen %s, options %s: game %.2f %% of one core, X server %.2f %%, over %d s; resident %.1f MB (peak %.1f MB), %d threads\n",
             screen, (opts == "" ? "none" : opts), 100 * (b - a) / hz / s, 100 * (xb - xa) / hz / s, s, rss / 1024, peak / 1024, threads }'
