#!/usr/bin/env bash
# The board's systemd unit, checked by analysis, since a container cannot
# start it: systemd-analyze verify (with its ExecStart pointed at the built
# program, which is not installed here) fails on any complaint, and
# systemd-analyze security --offline=true prints the unit's exposure and
# fails above 3.0. That its sandbox lets the verifier's own sandbox work is
# the board's test UnitRestrictions (tests/board/unit_restrictions_test.cpp).
set -euo pipefail
build=${FARROWICK_BUILD:-build/normal}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "board unit check: $*" >&2; exit 1; }

program=$(realpath "$build/farrowick-board")
unit="$work/farrowick-board.service"
sed "s|/usr/bin/farrowick-board|$program|g" packaging/farrowick-board.service >"$unit"
grep -q "ExecStart=$program " "$unit" || fail "the unit does not start /usr/bin/farrowick-board"
# Unknown keys are only warnings to systemd: any word from it fails here.
if ! systemd-analyze verify --man=no "$unit" >"$work/verify.log" 2>&1 || [ -s "$work/verify.log" ]; then
    cat "$work/verify.log" >&2
    fail "systemd-analyze verify finds fault with the unit"
fi
systemd-analyze security --offline=true --threshold=30 --no-pager "$unit" >"$work/security.log" 2>&1 \
    || { cat "$work/security.log" >&2; fail "the unit's exposure is above 3.0"; }
grep -o 'Overall exposure level.*' "$work/security.log"
