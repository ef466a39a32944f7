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

# Let Xvfb pick a free display number and tell us which; or an empty display of the caller's
# (SMOKE_DISPLAY, ":N"), which the Windows run shares with its wineserver.
if [[ -n ${SMOKE_DISPLAY:-} ]]; then
    export DISPLAY=$SMOKE_DISPLAY
else
    dfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 200); do [[ -s "$dfile" ]] && break; sleep 0.1; done
    display=$(head -n 1 "$dfile")
    rm -f "$dfile"
    [[ -n "$display" ]] || { echo "smoke: Xvfb did not start"; exit 1; }
    export DISPLAY=":$display"
fi
unset QT_QPA_PLATFORM
# Under LeakSanitizer: libdbus keeps what it allocated for Qt's bus connection until exit.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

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

# A frame's caption is set into its top line and is the only blue in the frame: the line runs
# through the middle of the blue caption, nothing below the caption is blue (labels, option
# buttons), and the caption is there at all. Frames by name and place in twips on the client
# area, which starts below the menu bar.
menu=$((height - 483))
check_frame() {
    local name=$1 left=$(($2 / 15)) top=$(($3 / 15 + menu)) w=$(($4 / 15)) h=$(($5 / 15))
    local verdict
    verdict=$(convert "$shot" -crop "${w}x${h}+${left}+${top}" +repage -depth 8 txt:- | awk -v w="$w" -v h="$h" '
        NR > 1 {
            split($1, xy, /[,:]/); x = xy[1] + 0; y = xy[2] + 0
            rgb = $2; gsub(/[()]/, "", rgb); split(rgb, c, ",")
            r = c[1] + 0; g = c[2] + 0; b = c[3] + 0
            px[x, y] = r "," g "," b
            m = r > g ? r : g
            if (b - m >= 80) {
                blue[y]++; if (y < top || top == "") top = y; if (y > bottom) bottom = y
                column[x] = column[x] " " y
            }
        }
        END {
            background = px[3, h - 5]
            line = -1
            for (y = 0; y < h && line < 0; y++) if (px[w - 10, y] != background) line = y
            below = 0
            for (y = bottom + 2; y < h; y++) below += blue[y]
            total = 0
            for (y in blue) total += blue[y]
            if (total < 20) { print "no blue caption"; exit }
            if (!(top < line && line < bottom)) { print "caption rows " top "-" bottom ", top line at " line; exit }
            if (below > 0) { print below " blue pixels below the caption"; exit }
            # The caption is glyphs of their own, not one box for every glyph a font lacks:
            # cut at the columns without blue, its pieces are of several shapes.
            pieces = 0; shapes = 0; piece = ""
            for (x = 0; x <= w; x++) {
                if (x < w && column[x] != "") { piece = piece "|" column[x]; continue }
                if (piece == "") continue
                pieces++
                if (!(piece in seen)) { seen[piece] = 1; shapes++ }
                piece = ""
            }
            if (shapes < 2) { print "caption of " pieces " pieces in " shapes " shape, no text"; exit }
            print "ok"
        }')
    if [[ "$verdict" != ok ]]; then echo "smoke: $name: $verdict"; exit 1; fi
}
check_frame Frame1 180 225 1725 1875
check_frame Frame4 2025 240 2205 3345
check_frame Frame5 4785 5100 6585 795
echo "smoke: frame captions stand in their top lines, are text, and only they are blue"

# Ended as a user ends it, by ファイル → 終了: the window closes and the program, toolkit torn
# down, leaves with status 0. Without a window manager a key can be lost, so a few tries.
quit_status=""
for _ in 1 2 3; do
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key --window "$wid" Escape Escape
    sleep 0.2
    xdotool key --window "$wid" alt+f
    sleep 0.5
    xdotool key c
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && continue
    quit_status=0
    wait "$app_pid" || quit_status=$?
    app_pid=""
    break
done
[[ -n "$quit_status" ]] || { echo "smoke: 終了 did not end the program"; exit 1; }
[[ "$quit_status" -eq 0 ]] || { echo "smoke: the program ended with status $quit_status"; exit 1; }
echo "smoke: 終了 ended the program with status 0"
echo "smoke: passed"
