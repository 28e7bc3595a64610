#!/usr/bin/env bash
# ./play typed in another folder: it builds (quietly once built), runs the
# game there, and reads and writes the files its options name relative to
# that folder, not to the checkout.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "play check: $*" >&2; exit 1; }

mkdir -p "$work/here/scripts"
printf 'clock 1000\n300 enter\n' > "$work/here/scripts/ride.keys"
cd "$work/here"
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$checkout/play" --headless \
    --keys scripts/ride.keys --record again.keys --until 2000 --log events.log --shot 1500:ride.png \
    > "$work/out.txt" 2> "$work/err.txt" || { cat "$work/err.txt" >&2; fail "./play did not run the game"; }
for file in again.keys events.log ride.png; do
    [ -s "$work/here/$file" ] || fail "$file is not in the folder where ./play was typed"
    [ ! -e "$checkout/$file" ] || fail "$file was written into the checkout"
done
grep -q ' key enter' "$work/here/events.log" || fail "the key script was not read from the typed folder"
[ -s "$work/data/farrowick/bikehigh.sco" ] || fail "the records are not in the player's score folder"

# HOME unset: no "unbound variable"; a relative XDG_DATA_HOME is ignored, as
# the program ignores it, so ./play keeps the records where the program does.
env -u HOME XDG_DATA_HOME="$work/nohome" "$checkout/play" --headless --until 100 2> "$work/err.txt" ||
    { cat "$work/err.txt" >&2; fail "./play did not run with HOME unset"; }
[ -s "$work/nohome/farrowick/bikehigh.sco" ] || fail "with HOME unset the records are not in XDG_DATA_HOME"
HOME="$work/home" XDG_DATA_HOME=relative "$checkout/play" --headless --until 100 2> "$work/err.txt" ||
    { cat "$work/err.txt" >&2; fail "./play did not run with a relative XDG_DATA_HOME"; }
[ -s "$work/home/.local/share/farrowick/bikehigh.sco" ] || fail "a relative XDG_DATA_HOME was not ignored"
[ ! -e "$work/here/relative" ] || fail "./play kept the records under a relative XDG_DATA_HOME"
echo "./play from another folder: files relative to it, records in the score folder, also without HOME"
