#!/usr/bin/env bash
# Builds the install tree and the two Debian packages from the normal build
# and looks inside: the game's package (the program, its man page, desktop
# entry and icons, and no server library among its dependencies) and the
# board's (farrowick-board and farrowick-verify, the man page, the config
# file as a conffile, the systemd unit, and not the game). Every program is
# checked for its hardening (PIE, relro, bindnow, stack protector, fortified
# functions), desktop-file-validate checks the desktop entry, lintian both
# packages, and apt-get checks, without installing, that each would install.
set -euo pipefail
build=${FARROWICK_BUILD:-build/normal}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/install" >/dev/null
for file in bin/farrowick bin/farrowick-board share/man/man6/farrowick.6.gz share/applications/farrowick.desktop \
            share/doc/farrowick/copyright share/doc/farrowick/changelog.gz \
            share/doc/farrowick-board/copyright share/doc/farrowick-board/board-operations.md \
            share/icons/hicolor/16x16/apps/farrowick.png share/icons/hicolor/48x48/apps/farrowick.png \
            share/icons/hicolor/256x256/apps/farrowick.png; do
    [ -s "$work/install/$file" ] || fail "the install tree lacks $file"
done
"$work/install/bin/farrowick" --version >/dev/null || fail "the installed program does not run"
"$work/install/bin/farrowick-board" --help >/dev/null || fail "the installed board does not run"
man=$(zcat "$work/install/share/man/man6/farrowick.6.gz")
grep -q 'record' <<<"$man" && grep -q 'EXIT STATUS' <<<"$man" || fail "the man page lacks the options"
zcat "$work/install/share/man/man6/farrowick-board.6.gz" | grep -q 'config' || fail "the board's man page lacks --config"
# The window itself runs the game in the player's score folder.
grep -qx 'Exec=farrowick' "$work/install/share/applications/farrowick.desktop" \
    || fail "the desktop entry does not start the game"
desktop-file-validate "$work/install/share/applications/farrowick.desktop" || fail "the desktop entry is not valid"
file "$work/install/share/icons/hicolor/48x48/apps/farrowick.png" | grep -q '48 x 48' \
    || fail "the 48x48 icon is not 48 x 48"

(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack could not build the packages"; }
game=$(ls "$work"/deb/farrowick_*.deb)
board=$(ls "$work"/deb/farrowick-board_*.deb)

has() { # PACKAGE FILE...
    local deb=$1 contents file
    shift
    contents=$(dpkg-deb --contents "$deb")
    for file in "$@"; do
        grep -q " $file\$" <<<"$contents" || fail "$(basename "$deb") lacks $file"
    done
}
lacks() { # PACKAGE PATTERN
    ! dpkg-deb --contents "$1" | grep -qE "$2" || fail "$(basename "$1") holds $2"
}
has "$game" ./usr/games/farrowick ./usr/share/man/man6/farrowick.6.gz ./usr/share/doc/farrowick/copyright \
    ./usr/share/doc/farrowick/changelog.gz ./usr/share/applications/farrowick.desktop \
    ./usr/share/icons/hicolor/128x128/apps/farrowick.png
lacks "$game" 'farrowick-(board|verify)'
has "$board" ./usr/bin/farrowick-board ./usr/share/man/man6/farrowick-board.6.gz ./etc/farrowick-board/board.conf \
    ./usr/lib/systemd/system/farrowick-board.service ./usr/share/doc/farrowick-board/copyright \
    ./usr/share/doc/farrowick-board/changelog.gz
# farrowick-verify is the board's verifier, from the day it is built.
if [ -e "$build/farrowick-verify" ]; then
    has "$board" ./usr/bin/farrowick-verify ./usr/share/man/man6/farrowick-verify.6.gz
fi
lacks "$board" '/usr/games|share/(applications|icons)'
dpkg-deb --ctrl-tarfile "$board" | tar -xO ./conffiles | grep -qx /etc/farrowick-board/board.conf \
    || fail "the board's config file is no conffile"

# Each package depends on the libraries of its own programs only.
game_depends=$(dpkg-deb --field "$game" Depends)
board_depends=$(dpkg-deb --field "$board" Depends)
for library in libsdl2 libpng libgif; do
    grep -q "$library" <<<"$game_depends" || fail "the game does not depend on $library: $game_depends"
done
for library in libpq5 libmicrohttpd12 libicu72 libssl3 libsqlite3-0; do
    ! grep -q "$library" <<<"$game_depends" || fail "the game depends on the server's $library: $game_depends"
done
for library in libpq5 libmicrohttpd12 libsqlite3-0 bubblewrap; do
    grep -q "$library" <<<"$board_depends" || fail "the board does not depend on $library: $board_depends"
done
! grep -qE '(^|[ ,])(farrowick|libsdl2[^ ,]*)([ ,(]|$)' <<<"$board_depends" \
    || fail "the board depends on the game or SDL: $board_depends"

# The hardening of every program in the packages, as lintian and
# hardening-check look for it.
for deb in "$game" "$board"; do
    dpkg-deb --extract "$deb" "$work/tree"
done
for program in "$work"/tree/usr/games/* "$work"/tree/usr/bin/*; do
    name=${program#"$work/tree"}
    readelf -h "$program" | grep -q 'DYN (Position-Independent Executable' || fail "$name is not PIE"
    readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no relro"
    readelf -dW "$program" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "$name is not bound now"
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
    grep -qE '__[a-z_]+_chk@' <<<"$symbols" || fail "$name calls no fortified function"
done

# Debian's own checks of the packages: any error or warning fails, and so
# does any of its hardening notes (which lintian only reports as notes).
lintian --info --fail-on error,warning "$game" "$board" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian finds fault with the packages"; }
! grep -E ': hardening-' "$work/lintian.log" || fail "lintian finds the programs unhardened"
for deb in "$game" "$board"; do
    apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
        || { cat "$work/apt.log" >&2; fail "apt-get would not install $(basename "$deb")"; }
done
echo "package $(basename "$game"): Depends: $game_depends"
echo "package $(basename "$board"): Depends: $board_depends"
