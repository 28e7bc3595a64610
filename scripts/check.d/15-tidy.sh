#!/usr/bin/env bash
# clang-tidy over the project's own sources, with the checks .clang-tidy
# chooses; any finding fails the check. The compile commands come from two
# builds configured (not built) with clang: one with the tests, benchmarks
# and tools, one with the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
ensure_packages clang clang-tidy
root=$PWD
jobs=${FARROWICK_TIDY_JOBS:-$(nproc)}
CXX=clang++ cmake -S . -B build/tidy -DCMAKE_BUILD_TYPE=Debug > /dev/null
CXX=clang++ cmake -S . -B build/tidy-fuzz -DCMAKE_BUILD_TYPE=Debug -DFARROWICK_FUZZ=ON \
    -DFARROWICK_TESTS=OFF -DFARROWICK_BENCH=OFF > /dev/null

# The sources a build compiles, in the project's folders (not the generated ones).
sources_of() {
    grep -o '"file": "[^"]*"' "$1/compile_commands.json" | cut -d '"' -f 4 |
        grep -E "^$root/$2/" | sort -u
}

# One clang-tidy a source, in parallel; a source's findings are shown together.
tidy() {
    local build=$1
    xargs -r -P "$jobs" -n 1 sh -c '
        out=$(clang-tidy --quiet -p "$0" "$1" 2>&1) && exit 0
        printf "%s\n" "$out" | grep -Ev "^[0-9]+ (warning|error)s? (and [0-9]+ errors? )?generated\.$"
        exit 1' "$build"
}

main=$(sources_of build/tidy '(files|run_format|kit|host_interface|pc|game|hosts|program|board|tests|bench|tools)')
fuzz=$(sources_of build/tidy-fuzz fuzz)
failed=0
tidy build/tidy <<< "$main" || failed=1
tidy build/tidy-fuzz <<< "$fuzz" || failed=1
if [ "$failed" != 0 ]; then
    echo "clang-tidy: findings above" >&2
    exit 1
fi
echo "clang-tidy: $(wc -l <<< "$main$(printf '\n')$fuzz") sources, no finding"
