#!/usr/bin/env bash
# ridgemap's export and import against gpsbabel doing the nearest conversion, as whole processes
# run in turn (A B A B …) so a machine that speeds up or slows down moves both alike:
#
#   ridgemap export K.MND --gpx     against  gpsbabel unicsv -> gpx
#   ridgemap export K.MND --csv     against  gpsbabel gpx -> unicsv
#   ridgemap import K.gpx --into …  against  gpsbabel gpx -> unicsv
#   ridgemap import K.csv --into …  against  gpsbabel unicsv -> gpx
#
# at 3,000, 30,000 and 300,000 points, the same points on both sides. Prints each side's median
# wall time and peak memory and the ratios of the medians; the goals (time at most 0.8 of
# gpsbabel's at every size, memory at most gpsbabel's at 300,000) are printed, not failed.
# Usage: bench/peers.sh [SIZES...]   (3000 30000 300000 unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C  # the clock's decimal point and awk's numbers
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(3000 30000 300000)
for n in "${sizes[@]}"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "peers: sizes are point counts" >&2; exit 2; }
done
command -v gpsbabel >/dev/null || { echo "peers: gpsbabel is not installed" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "peers: /usr/bin/time is not installed (Debian: time)" >&2; exit 1; }

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIDGEMAP_BENCH=ON -DRIDGEMAP_TESTS=OFF \
      >/dev/null
cmake --build "$build" -j "$(nproc)" --target ridgemap >/dev/null
ridgemap=$(realpath "$build/app/ridgemap")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: wall microseconds in $took, peak resident kilobytes in $peak.
took=0 peak=0
timed() {
    local start=${EPOCHREALTIME/./}
    /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>"$work/err" || {
        echo "peers: failed: $*" >&2
        cat "$work/err" >&2
        exit 1
    }
    local end=${EPOCHREALTIME/./}
    took=$((end - start))
    peak=$(tail -n 1 "$work/peak")
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The same points for both programs: a plain CSV gpsbabel's unicsv reads, imported into a data
# file, which gives the GPX and CSV files ridgemap itself writes.
make_points() {
    local n=$1 dir=$2
    mkdir -p "$dir"
    awk -v n="$n" 'BEGIN {
        print "name,lat,lon,ele,index,comment"
        s = 12345
        for (i = 1; i <= n; i++) {
            s = (s * 1103515245 + 12345) % 2147483648; lat = 30 + (s % 1500000) / 100000
            s = (s * 1103515245 + 12345) % 2147483648; lon = 130 + (s % 1500000) / 100000
            s = (s * 1103515245 + 12345) % 2147483648; ele = s % 3700 + 100
            printf "山%06d,%.7f,%.7f,%d,A%d,点%d\n", i, lat, lon, ele, i % 97, i
        }
    }' >"$dir/plain.csv"
    printf 'MeshSize=-1\r\n' >"$dir/K.MND"
    "$ridgemap" import "$dir/plain.csv" --into "$dir/K.MND" >/dev/null
    "$ridgemap" export "$dir/K.MND" --gpx -o "$dir/K.gpx"
    "$ridgemap" export "$dir/K.MND" --csv -o "$dir/K.csv"
}

printf '%-28s %8s %9s %9s %9s %9s %7s %7s\n' pair points "ours ms" "peer ms" "ours MB" \
    "peer MB" time mem
missed=0
for n in "${sizes[@]}"; do
    d="$work/$n"
    make_points "$n" "$d"
    runs=$((n >= 300000 ? 5 : n >= 30000 ? 11 : 21))
    # name | ridgemap's command | gpsbabel's command; an import writes into a fresh data file.
    pairs=(
        "export --gpx|$ridgemap export $d/K.MND --gpx -o $d/out.gpx|gpsbabel -i unicsv -f $d/plain.csv -o gpx -F $d/peer.gpx"
        "export --csv|$ridgemap export $d/K.MND --csv -o $d/out.csv|gpsbabel -i gpx -f $d/K.gpx -o unicsv -F $d/peer.csv"
        "import GPX|$ridgemap import $d/K.gpx --into $d/in.MND|gpsbabel -i gpx -f $d/K.gpx -o unicsv -F $d/peer.csv"
        "import CSV|$ridgemap import $d/K.csv --into $d/in.MND|gpsbabel -i unicsv -f $d/plain.csv -o gpx -F $d/peer.gpx"
    )
    for pair in "${pairs[@]}"; do
        IFS='|' read -r name ours peer <<<"$pair"
        read -ra a <<<"$ours"
        read -ra b <<<"$peer"
        ta=() tb=() ma=() mb=()
        for ((i = -1; i < runs; i++)); do  # the first round warms the caches and is not counted
            printf 'MeshSize=-1\r\n' >"$d/in.MND"
            timed "${a[@]}"
            ((i >= 0)) && ta+=("$took") && ma+=("$peak")
            timed "${b[@]}"
            ((i >= 0)) && tb+=("$took") && mb+=("$peak")
        done
        read -r line < <(awk -v name="$name" -v n="$n" -v ta="$(median "${ta[@]}")" \
            -v tb="$(median "${tb[@]}")" -v ma="$(median "${ma[@]}")" -v mb="$(median "${mb[@]}")" \
            'BEGIN {
                rt = ta / tb; rm = ma / mb
                miss = rt > 0.8 || (n >= 300000 && rm > 1)
                printf "%-28s %8d %9.1f %9.1f %9.1f %9.1f %7.2f %7.2f%s %d\n", name, n, ta / 1e3,
                       tb / 1e3, ma / 1024, mb / 1024, rt, rm, miss ? "  GOAL MISSED" : "", miss
            }')
        echo "${line% *}"
        missed=$((missed + ${line##* }))
    done
done
echo "goals: time at most 0.80 of gpsbabel's at every size; memory at most gpsbabel's at 300,000"
if ((missed == 0)); then echo "peers: every goal met"; else echo "peers: $missed goal(s) missed"; fi
