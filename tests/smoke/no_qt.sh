#!/usr/bin/env bash
# The command line maps no Qt library. The program names none among the libraries it needs, and
# each command below, run as the real program, is watched by the dynamic loader (LD_DEBUG=libs),
# which reports every library it maps, those loaded later by name included. The window, started
# without arguments and watched the same way, must load Qt: the watching sees Qt where it is.
set -u
bin=$(realpath "$1")
module=$(realpath "$2")
work=$(mktemp -d)
window_pid=""
cleanup() {
    [[ -n "$window_pid" ]] && kill "$window_pid" 2>/dev/null && wait "$window_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail=0
say() { echo "no_qt: $*"; fail=1; }

# The program's own list of needed libraries, and the module's, where Qt is to be.
needed() { readelf -d --wide "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
own=$(needed "$bin")
grep -q '^libproj' <<<"$own" || say "readelf shows no libproj among the program's needs: $own"
grep -q '^libQt6' <<<"$own" && say "the program needs $(grep '^libQt6' <<<"$own" | paste -sd' ')"
grep -q '^libQt6Widgets' <<<"$(needed "$module")" || say "the window module needs no Qt Widgets"

# A data file with one point, made by the command line itself, and one line that is not a record.
cd "$work" || exit 1
cat >points.gpx <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="no_qt" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="35.4730" lon="136.4115"><ele>1377</ele><name>伊吹山</name></wpt>
</gpx>
EOF
: >KITA.MND
printf 'x\n' >BAD.MND

# Runs the program under the loader's watch; its report goes to $work/ld.PID.
watched() {
    rm -f "$work"/ld.*
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld" "$bin" "$@" >"$work/out" 2>&1
}
report() { cat "$work"/ld.* 2>/dev/null; }

# status | what it prints first, or - | arguments
runs=(
    "0|-|--help"
    "0|ridgemap 2.0|--version"
    "0|35.4730 136.4115|locate --scale 25000 --corner 35.4500,136.3730 --sides 370,370,452,452 --left 226 --bottom 185"
    "0|-|import points.gpx --into KITA.MND"
    "0|-|check KITA.MND"
    "0|-|export KITA.MND --gpx -o kita.gpx"
    "0|-|export KITA.MND --csv -o kita.csv"
    "1|-|check BAD.MND"
    "2|-|frobnicate"
)
for row in "${runs[@]}"; do
    IFS='|' read -r want first rest <<<"$row"
    read -ra args <<<"$rest"
    watched "${args[@]}"
    rc=$?
    what="ridgemap ${args[*]}"
    [[ $rc -eq $want ]] || say "$what: status $rc, not $want: $(head -c 300 "$work/out")"
    [[ $first == - || "$(head -n 1 "$work/out")" == "$first" ]] ||
        say "$what printed $(head -n 1 "$work/out"), not $first"
    log=$(report)
    # The loader's report holds the libraries the program starts with, or it was not read.
    grep -q 'libproj' <<<"$log" || { say "$what: the loader reported nothing about libproj"; continue; }
    if grep -q 'libQt6' <<<"$log"; then
        say "$what maps Qt: $(grep -o 'libQt6[A-Za-z]*' <<<"$log" | sort -u | paste -sd' ')"
    fi
done
grep -q '伊吹山' kita.csv 2>/dev/null || say "the point imported did not come out of export"

# The window, on Qt's offscreen platform so no display is needed, until the loader says Qt's
# widgets have started; then it is ended.
rm -f "$work"/ld.*
HOME="$work" XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=offscreen LD_DEBUG=libs \
    LD_DEBUG_OUTPUT="$work/ld" "$bin" >"$work/out" 2>&1 &
window_pid=$!
seen=0
for _ in $(seq 300); do
    if report | grep -q 'calling init: .*libQt6Widgets'; then seen=1; break; fi
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
done
[[ $seen -eq 1 ]] || say "the window started without Qt Widgets: $(head -c 300 "$work/out")"
kill "$window_pid" 2>/dev/null
wait "$window_pid" 2>/dev/null
window_pid=""

[[ $fail -eq 0 ]] && echo "no_qt: passed"
exit $fail
