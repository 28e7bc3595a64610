#!/usr/bin/env bash
# A short soak: a few emulated minutes in each mode, in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/normal --target soak_memory -j "$(nproc)" > /dev/null
FARROWICK_SOAK_OUT=build/soak-check scripts/soak.sh 5
