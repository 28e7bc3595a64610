#!/usr/bin/env bash
# Builds the install tree and the Debian package from the normal build and
# looks inside: the program, the man page, the desktop entry, the icons, the
# copyright and changelog, and the run-time dependencies (SDL2, libpng,
# giflib). desktop-file-validate checks the desktop entry, lintian the
# package, and apt-get checks, without installing, that the package would
# install on this machine.
set -euo pipefail
build=${FARROWICK_BUILD:-build/normal}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/install" >/dev/null
for file in bin/farrowick share/man/man6/farrowick.6.gz share/applications/farrowick.desktop \
            share/doc/farrowick/copyright share/doc/farrowick/changelog.gz \
            share/icons/hicolor/16x16/apps/farrowick.png share/icons/hicolor/48x48/apps/farrowick.png \
            share/icons/hicolor/256x256/apps/farrowick.png; do
    [ -s "$work/install/$file" ] || fail "the install tree lacks $file"
done
"$work/install/bin/farrowick" --version >/dev/null || fail "the installed program does not run"
man=$(zcat "$work/install/share/man/man6/farrowick.6.gz")
grep -q 'record' <<<"$man" && grep -q 'EXIT STATUS' <<<"$man" || fail "the man page lacks the options"
# The window itself runs the game in the player's score folder.
grep -qx 'Exec=farrowick' "$work/install/share/applications/farrowick.desktop" \
    || fail "the desktop entry does not start the game"
desktop-file-validate "$work/install/share/applications/farrowick.desktop" || fail "the desktop entry is not valid"
file "$work/install/share/icons/hicolor/48x48/apps/farrowick.png" | grep -q '48 x 48' \
    || fail "the 48x48 icon is not 48 x 48"

(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/deb/farrowick_*.deb)
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/games/farrowick ./usr/games/farrowick-board ./usr/share/man/man6/farrowick-board.6.gz ./usr/share/man/man6/farrowick.6.gz ./usr/share/doc/farrowick/copyright ./usr/share/applications/farrowick.desktop \
            ./usr/share/icons/hicolor/128x128/apps/farrowick.png; do
    grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
depends=$(dpkg-deb --field "$deb" Depends)
grep -q 'libsdl2' <<<"$depends" || fail "the package does not depend on SDL2: $depends"
grep -q 'libpng' <<<"$depends" || fail "the package does not depend on libpng: $depends"
grep -q 'libgif' <<<"$depends" || fail "the package does not depend on giflib: $depends"
# Debian's own checks of the package: any error or warning fails.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian finds fault with the package"; }
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; fail "apt-get would not install the package"; }
echo "package $(basename "$deb"): Depends: $depends"
