#!/usr/bin/env bash
# Builds the benchmarks in Release, runs each benchmark binary with the flags given (for example
# --benchmark_min_time=0.01) on Qt's offscreen platform, and prints the figures that have goals.
# Without flags each benchmark runs five times, interleaved, and the medians are taken: a busy
# machine then moves the figures less. Fails when a binary fails or a benchmark reports an
# error; a missed goal is printed, not failed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIDGEMAP_BENCH=ON -DRIDGEMAP_TESTS=OFF \
      >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_ridgemap bench_startup bench_scan

flags=("$@")
if [[ ${#flags[@]} -eq 0 ]]; then
    flags=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
           --benchmark_report_aggregates_only=true)
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="$out/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

status=0
for b in ridgemap startup scan; do
    echo "== bench_$b"
    if ! "$build/bench/bench_$b" --benchmark_out="$out/$b.json" --benchmark_out_format=json \
        "${flags[@]}"
    then
        echo "bench: bench_$b failed" >&2
        status=1
    fi
done

# One line per benchmark from the JSON reports: name, real time in seconds, peak_MB,
# decoded_MB, per_byte, records_per_byte, error flag. With repetitions the median stands for the
# benchmark, else its first run.
figures=$(awk '
    function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line)
                           return line }
    /^ *\{$/ { run = ""; kind = ""; agg = ""; t = ""; unit = ""; mb = "-"; dec = "-"; pb = "-"
               rb = "-"; err = "ok"; next }
    /"run_name":/ { run = value($0); sub(/\/(real|manual)_time$/, "", run) }
    /"run_type":/ { kind = value($0) }
    /"aggregate_name":/ { agg = value($0) }
    /"real_time":/ { t = value($0) }
    /"time_unit":/ { unit = value($0) }
    /"peak_MB":/ { mb = value($0) }
    /"decoded_MB":/ { dec = value($0) }
    /"per_byte":/ { pb = value($0) }
    /"records_per_byte":/ { rb = value($0) }
    /"error_occurred": *true/ { err = "error" }
    /^ *\},?$/ {
        if (run == "") next
        if (!(run in order)) { order[run] = ++n; names[n] = run }
        if (err == "error") failed[run] = 1
        if (kind == "aggregate" && agg != "median") next
        if (kind != "aggregate" && (run in row)) next
        scale = unit == "ns" ? 1e-9 : unit == "us" ? 1e-6 : unit == "ms" ? 1e-3 : 1
        row[run] = sprintf("%s %.9g %s %s %s %s", run, t * scale, mb, dec, pb, rb)
    }
    END {
        for (i = 1; i <= n; i++) print row[names[i]], (names[i] in failed ? "error" : "ok")
    }' "$out"/*.json 2>/dev/null || true)

if grep -q ' error$' <<<"$figures"; then
    echo "bench: a benchmark reported an error: $(grep ' error$' <<<"$figures" | cut -d' ' -f1)" >&2
    status=1
fi

field() { awk -v n="$1" -v f="$2" '$1 == n { print $f; exit }' <<<"$figures"; }
floor=$(field Floor 2)
show=$(field ShowMap 2)
startup=$(field StartUp 2)
locate=$(field LocateCommand 2)
cliFloor=$(field CommandLineFloor 2)
peak=$(field ShowMap 3)
scanFloor=$(field ScanFloor 2)
scanLoad=$(field ScanLoad 2)
scanPeak=$(field ScanLoad 3)
scanDecoded=$(field ScanLoad 4)
to_wgs84=$(field DatumToWgs84 2)
to_tokyo=$(field DatumToTokyo 2)
listFloor=$(field ListFloor 2)
listOpen=$(field ListOpen 2)
listOpenFirst=$(field ListOpenFirst 2)
listKey=$(field ListFilterKey 2)
listFirstKey=$(field ListFilterFirstKey 2)
listKeyPainted=$(field ListFilterKeyPainted 2)
saveFloor=$(field ListSaveFloor 2)
listSave=$(field ListSave 2)

echo
echo "== summary"
for name in Floor ReadPoints ShowMap ShowMapPainted Compute LocatePoint Nearest \
            DatumToWgs84 DatumToTokyo DatumFirstCall FrameSides FrameSidesFirstCall StartUp \
            LocateCommand CommandLineFloor \
            ScanFloor ScanLoad ScanRedraw/fit ScanRedraw/actual ScanRedraw/x4 ScanMarkers \
            ExchangeFloorGpx WriteGpx ReadGpx GpxInMemory ExchangeFloorCsv WriteCsv ReadCsv \
            CsvInMemory ExportGpx ExportCsv ExportGpxFromTokyo ImportGpx ImportCsv ImportGpxToTokyo \
            ListFloor ListOpen ListOpenFirst ListFilterKey ListFilterFirstKey ListFilterKeyPainted \
            ListSaveFloor ListSave; do
    awk -v n="$name" '$1 == n { t = $2; small = t < 1e-3
        printf "%-20s %10.3f %s%s\n", n, t * (small ? 1e6 : 1e3), (small ? "us" : "ms"), \
               ($NF == "error" ? "   ERROR" : "") }' <<<"$figures"
done
# The export and import commands, file to file, each against the floor of reading and writing
# the exchange file's bytes (with the sync a save makes); the formats' own writer and reader
# beside them for where the time goes.
for format in Gpx Csv; do
    awk -v f="$format" -v floor="$(field ExchangeFloor$format 2)" \
        -v ex="$(field Export$format 2)" -v im="$(field Import$format 2)" \
        -v w="$(field Write$format 2)" -v r="$(field Read$format 2)" '
        function verdict(ok) { return ok ? "goal met" : "GOAL MISSED" }
        BEGIN {
        F = toupper(f)
        if (floor == "" || floor <= 0) { printf "%s export / import = n/a\n", F; exit }
        if (ex != "") printf "%s export of 3000 records / floor = %.2f   (%.3f ms / %.3f ms; goal: within 3)  %s\n", \
                             F, ex / floor, ex * 1e3, floor * 1e3, verdict(ex / floor <= 3)
        if (im != "") printf "%s import of 3000 points / floor = %.2f   (%.3f ms / %.3f ms; goal: within 3)  %s\n", \
                             F, im / floor, im * 1e3, floor * 1e3, verdict(im / floor <= 3)
        if (w != "" && r != "") printf "  %s writer %.3f ms, reader %.3f ms\n", F, w * 1e3, r * 1e3
    }'
done
# An import's memory in a process of its own, per byte of the GPX file: the rise of the resident
# set, the records' part of it, and the rest, which is what the reader and the plan cost.
for n in 3000 300000; do
    awk -v n="$n" '$1 ~ ("^ImportMemoryGpx/" n "(/|$)") && $5 != "-" {
        rest = $5 - $6
        printf "GPX import of %d points, memory per input byte = %.2f (records %.2f, the rest %.2f; goal: the rest at most 2)  %s\n", \
               n, $5, $6, rest, (rest <= 2 ? "goal met" : "GOAL MISSED")
        found = 1 }
        END { if (!found) printf "GPX import of %d points, memory = n/a\n", n }' <<<"$figures"
done
awk -v floor="$floor" -v show="$show" -v startup="$startup" -v peak="$peak" -v locate="$locate" \
    -v cliFloor="$cliFloor" \
    -v scanFloor="$scanFloor" -v scanLoad="$scanLoad" -v scanPeak="$scanPeak" \
    -v scanDecoded="$scanDecoded" -v to_wgs84="$to_wgs84" -v to_tokyo="$to_tokyo" \
    -v listFloor="$listFloor" -v listOpen="$listOpen" -v listOpenFirst="$listOpenFirst" \
    -v listKey="$listKey" -v listFirstKey="$listFirstKey" -v listKeyPainted="$listKeyPainted" \
    -v saveFloor="$saveFloor" -v listSave="$listSave" -v redraw="$(for z in fit actual x4; do
        field "ScanRedraw/$z" 2; done | paste -sd' ')" '
    function verdict(ok) { return ok ? "goal met" : "GOAL MISSED" }
    BEGIN {
        if (floor != "" && show != "" && floor > 0) {
            r = show / floor
            printf "show map / floor = %.2f   (%.3f ms / %.3f ms; goal: within 2)  %s\n", \
                   r, show * 1e3, floor * 1e3, verdict(r <= 2)
        } else print "show map / floor = n/a"
        if (floor != "" && to_wgs84 != "" && to_tokyo != "" && floor > 0) {
            d = to_wgs84 + to_tokyo
            printf "3000 points to WGS 84 and back / floor = %.2f   (%.3f ms / %.3f ms)\n", \
                   d / floor, d * 1e3, floor * 1e3
        }
        if (startup != "") {
            printf "start-up = %.3f s   (goal: under 0.3 s)  %s\n", startup, verdict(startup < 0.3)
        } else print "start-up = n/a"
        if (locate != "" && cliFloor != "" && cliFloor > 0) {
            r = locate / cliFloor
            printf "ridgemap locate / empty program with its libraries = %.2f   (%.1f ms / %.1f ms, start to exit; goal: at most 1.3)  %s\n", \
                   r, locate * 1e3, cliFloor * 1e3, verdict(r <= 1.3)
        } else print "ridgemap locate / empty program with its libraries = n/a"
        if (peak != "" && peak != "-") {
            printf "peak memory (show map, full table) = %.1f MB   (goal: under 80 MB)  %s\n", \
                   peak, verdict(peak < 80)
        } else print "peak memory = n/a"
        if (scanFloor != "" && scanLoad != "" && scanFloor > 0) {
            r = scanLoad / scanFloor
            printf "scan load / decode = %.2f   (%.0f ms / %.0f ms; goal: within 1.5)  %s\n", \
                   r, scanLoad * 1e3, scanFloor * 1e3, verdict(r <= 1.5)
        } else print "scan load / decode = n/a"
        if (split(redraw, z, " ") == 3) {
            worst = z[1]; for (i = 2; i <= 3; i++) if (z[i] > worst) worst = z[i]
            printf "scan redraw fit / 1:1 / 4x = %.1f / %.1f / %.1f ms   (goal: at most 16 ms)  %s\n", \
                   z[1] * 1e3, z[2] * 1e3, z[3] * 1e3, verdict(worst <= 0.016)
        } else print "scan redraw = n/a"
        if (scanPeak != "" && scanPeak != "-" && scanDecoded != "" && scanDecoded != "-") {
            printf "scan memory = %.1f MB for %.1f MB decoded   (goal: at most 100 MB more)  %s\n", \
                   scanPeak, scanDecoded, verdict(scanPeak - scanDecoded <= 100)
        } else print "scan memory = n/a"
        if (listFloor != "" && listOpen != "" && listFloor > 0) {
            r = listOpen / listFloor
            printf "list open / floor = %.2f   (%.3f ms / %.3f ms, 3000 records; goal: at most 3)  %s\n", \
                   r, listOpen * 1e3, listFloor * 1e3, verdict(r <= 3)
            if (listOpenFirst != "")
                printf "  the first time, with the window made: %.2f   (%.3f ms)\n", \
                       listOpenFirst / listFloor, listOpenFirst * 1e3
        } else print "list open / floor = n/a"
        if (listKey != "") {
            printf "list filter, one key at 3000 rows = %.3f ms   (goal: under 5 ms)  %s\n", \
                   listKey * 1e3, verdict(listKey < 0.005)
            if (listFirstKey != "" && listKeyPainted != "")
                printf "  the first key after opening: %.3f ms; with the window painted: %.3f ms\n", \
                       listFirstKey * 1e3, listKeyPainted * 1e3
        } else print "list filter = n/a"
        if (saveFloor != "" && listSave != "" && saveFloor > 0) {
            r = listSave / saveFloor
            printf "list save / write and sync = %.2f   (%.3f ms / %.3f ms; goal: at most 3)  %s\n", \
                   r, listSave * 1e3, saveFloor * 1e3, verdict(r <= 3)
        } else print "list save / write and sync = n/a"
    }'
exit "$status"
