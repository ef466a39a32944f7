#!/usr/bin/env bash
# `ridgemap locate` against an empty program linked with the same libraries, both timed as whole
# processes from spawn to exit and run in turn, A B A B …, so a machine that speeds up or slows
# down moves both alike. Prints each one's median and the ratio of the medians; the goal is
# printed, not failed.   Usage: bench/startup.sh [RUNS]   (RUNS of each, 51 unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C  # the clock's decimal point
runs=${1:-51}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "startup: RUNS must be a positive number" >&2; exit 2; }
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIDGEMAP_BENCH=ON -DRIDGEMAP_TESTS=OFF \
      >/dev/null
cmake --build "$build" -j "$(nproc)" --target ridgemap cli_floor >/dev/null

args=(locate --scale 25000 --corner 35.4500,136.3730 --sides 370,370,452,452 --left 226
      --bottom 185)
program=("$build/app/ridgemap" "${args[@]}")
floor=("$build/bench/cli_floor" "${args[@]}")
[[ "$("${program[@]}")" == "35.4730 136.4115" ]] || { echo "startup: ridgemap locate failed" >&2; exit 1; }

# One run of the command, its wall time in microseconds left in $took.
took=0
timed() {
    local start=${EPOCHREALTIME/./}
    "$@" >/dev/null 2>&1 || { echo "startup: $1 failed" >&2; exit 1; }
    local end=${EPOCHREALTIME/./}
    took=$((end - start))
}

# The first runs after a build read the libraries from disk; a user's start finds them cached.
for _ in 1 2 3; do timed "${program[@]}"; timed "${floor[@]}"; done
a=() b=()
for ((i = 0; i < runs; i++)); do
    timed "${program[@]}"; a+=("$took")
    timed "${floor[@]}"; b+=("$took")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ma=$(median "${a[@]}")
mb=$(median "${b[@]}")
awk -v a="$ma" -v b="$mb" -v n="$runs" 'BEGIN {
    printf "ridgemap locate        median %7.2f ms   (%d runs)\n", a / 1e3, n
    printf "empty, same libraries  median %7.2f ms   (%d runs, alternating)\n", b / 1e3, n
    r = a / b
    printf "ratio of medians = %.2f   (goal: at most 1.3)  %s\n", r, r <= 1.3 ? "goal met" : "GOAL MISSED"
}'
