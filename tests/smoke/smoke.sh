#!/usr/bin/env bash
# Starts the real program on a private Xvfb display, finds its window, checks its size, saves a
# screenshot next to this build's tests and ends the program.
set -euo pipefail
bin=$1
shot=$2

for tool in Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null || { echo "smoke: $tool is missing (scripts/setup.sh smoke)"; exit 1; }
done

xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Let Xvfb pick a free display number and tell us which.
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s "$dfile" ]] && break; sleep 0.1; done
display=$(head -n 1 "$dfile")
rm -f "$dfile"
[[ -n "$display" ]] || { echo "smoke: Xvfb did not start"; exit 1; }
export DISPLAY=":$display"
unset QT_QPA_PLATFORM

"$bin" &
app_pid=$!

wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^RIDGEMAP\.EXE$' | head -n 1) || {
    echo "smoke: no window titled RIDGEMAP.EXE appeared"; exit 1; }
sleep 0.5
geometry=$(xwininfo -id "$wid")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
echo "smoke: window $wid is ${width}x${height}"
# 11595 x 7245 twips of client area, 773 x 483 pixels, plus the menu bar.
if [[ "$width" -ne 773 || "$height" -lt 483 || "$height" -gt 540 ]]; then
    echo "smoke: unexpected window size ${width}x${height}"; exit 1
fi
import -window "$wid" "$shot"
[[ -s "$shot" ]] || { echo "smoke: no screenshot written"; exit 1; }
echo "smoke: screenshot $shot"

kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "smoke: passed"
