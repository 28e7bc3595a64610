#!/usr/bin/env bash
# The threaded tests under ThreadSanitizer: many machines on threads of their
# own in one process (and their snapshots, and a window's clip made on a
# thread of its own beside the game's machine), and the board's threaded tests
# in-process: the HTTP threads and their store pool, the connections' watch,
# the workers' lease renewal, the shared counters. Only what they need is built (build/tsan). The board's server
# tests stay out: a verifier built with ThreadSanitizer maps a file in TMPDIR
# at its start, which the verifier's limit of no file size forbids.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${FARROWICK_TSAN_JOBS:-$(nproc)}
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARROWICK_TSAN=ON -DFARROWICK_BENCH=OFF > /dev/null
cmake --build build/tsan -j "$jobs" --target tests_program tests_board
build/tsan/tests_program --gtest_brief=1 --gtest_filter='MachinesInThreads.*:*Snapshots*:ClipInAThread.*:WindowClip.*'
build/tsan/tests_board --gtest_brief=1 --gtest_filter="${FARROWICK_TSAN_BOARD_TESTS:-*Connections*:*ConnectionWatch*:*WorkerLeases*:*Lease*:*StorePool*:*Metrics*}"
