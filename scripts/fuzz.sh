#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, ASan, UBSan) and runs each for SECONDS seconds, at most
# as many at once as there are cores. Runs start from the seeds in fuzz/corpus but grow a scratch
# copy, so the repository is never written. Any crash, leak, timeout or broken property fails.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DRIDGEMAP_FUZZ=ON -DRIDGEMAP_UI=OFF -DRIDGEMAP_TESTS=OFF \
      -DRIDGEMAP_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

harnesses=()
for src in fuzz/fuzz_*.cpp; do harnesses+=("$(basename "$src" .cpp)"); done
findings="$build/findings"
rm -rf "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run() {
    local h=$1 dir="$scratch/$1"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    cp -r "fuzz/corpus/$h/." "$dir/corpus/"
    local rc=0
    "$build/fuzz/$h" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1 || rc=$?
    echo "$rc" >"$dir/rc"
}

jobs=$(nproc)
for h in "${harnesses[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    run "$h" &
done
wait

failed=0
for h in "${harnesses[@]}"; do
    dir="$scratch/$h"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
    rc=$(cat "$dir/rc" 2>/dev/null || echo 1)
    if [[ $rc -eq 0 ]]; then
        printf '%-20s %12s executions  ok\n' "$h" "${execs:-?}"
    else
        failed=1
        mkdir -p "$findings/$h"
        cp -r "$dir/artifacts/." "$findings/$h/"
        cp "$dir/log" "$findings/$h/log"
        printf '%-20s %12s executions  FINDING (exit %s), input and log in %s\n' \
            "$h" "${execs:-?}" "$rc" "$findings/$h"
        grep -m 5 -E 'property failed|ERROR: |runtime error|SUMMARY' "$dir/log" | sed 's/^/    /' || true
    fi
done
exit "$failed"
