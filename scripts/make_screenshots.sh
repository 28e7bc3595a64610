#!/usr/bin/env bash
# Makes the README's pictures with the game itself, headless: the title
# screen, a jump in the air, the burning bike and "GAME OVER".
# Usage: scripts/make_screenshots.sh [path/to/farrowick]
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/normal/farrowick}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/keys" <<'KEYS'
clock 1000
# the title screen, then Arcade
3000 enter
# four gas presses in the air: one flip too many, the bike lands on its back
5690 space
5710 space
5730 space
5750 space
KEYS
"$game" --headless --dir "$work/scores" --keys "$work/keys" --until 12000 \
    --shot 2500:docs/title.png --shot 5900:docs/jump.png \
    --shot 6400:docs/burning.png --shot 10900:docs/gameover.png
echo "pictures written to docs/"
