#!/usr/bin/env bash
# The board's load test, short: 10 s at a tenth of the rates, with one fault
# of each kind. It fails only when a run is lost or ended twice, never on a
# latency figure (bench/board_load.sh --minutes 10 is the benchmark).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/normal --target farrowick farrowick-board board_load -j "$(nproc)" > /dev/null
bench/board_load.sh --build build/normal --seconds 10 --scale 0.1 --drain-seconds 120 \
    --report build/normal/board-load-check.txt
