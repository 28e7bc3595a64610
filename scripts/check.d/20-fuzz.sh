#!/usr/bin/env bash
# The fuzz targets, 30 s each (in parallel), in their own clang build. A
# finding fails the check; its input is kept in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${FARROWICK_FUZZ_SECONDS:-30}
targets="score_file command_line key_script verified_run"
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARROWICK_FUZZ=ON -DFARROWICK_CHECK_CLEARS=ON \
    -DFARROWICK_TESTS=OFF -DFARROWICK_BENCH=OFF > /dev/null
cmake --build build/fuzz -j "$(nproc)" --target $(for t in $targets; do printf '%s_fuzz ' "$t"; done) > /dev/null
rm -rf build/fuzz/findings && mkdir -p build/fuzz/findings
for t in $targets; do
    mkdir -p "build/fuzz/work/$t"
    # The first folder takes what the fuzzer finds new; the seeds stay as they are.
    build/fuzz/fuzz/${t}_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$root/build/fuzz/findings/$t-" "$root/build/fuzz/work/$t" \
        "$root/fuzz/corpus/$t" > "build/fuzz/$t.log" 2>&1 &
done
failed=0
for job in $(jobs -p); do wait "$job" || failed=1; done
for t in $targets; do
    echo "$t: $(grep -E '^Done|^#[0-9]+.*(DONE|pulse)' "build/fuzz/$t.log" | tail -n 1)"
done
if [ "$failed" != 0 ] || [ -n "$(ls build/fuzz/findings)" ]; then
    for f in build/fuzz/findings/*; do
        echo "finding: $f"
        grep -h -m1 -E 'property broken|ERROR: (AddressSanitizer|libFuzzer)|runtime error' build/fuzz/*.log || true
    done
    exit 1
fi
