#!/usr/bin/env bash
# Without a display to use, the program says so in one line and ends with status 1.
set -u
bin=$1
fail=0
check() {
    local what=$1; shift
    local out rc
    out=$("$@" 2>&1); rc=$?
    local lines
    lines=$(printf '%s\n' "$out" | grep -c .)
    if [[ $rc -ne 1 || $lines -ne 1 || "$out" != ridgemap:* ]]; then
        echo "no_display: $what: status $rc, $lines lines: $out"; fail=1
    fi
}
check "DISPLAY not set" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin"
check "DISPLAY unreachable" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 "$bin"
# The command line needs no display and starts nothing of Qt's GUI: not even a platform that
# does not exist stops it.
locate=(locate --scale 25000 --corner 35.4500,136.3730 --sides 370,370,452,452 --left 226
        --bottom 185)
for env in "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM" "env QT_QPA_PLATFORM=none"; do
    out=$($env "$bin" "${locate[@]}" 2>&1); rc=$?
    if [[ $rc -ne 0 || "$out" != "35.4730 136.4115" ]]; then
        echo "no_display: command line under '$env': status $rc: $out"; fail=1
    fi
done
[[ $fail -eq 0 ]] && echo "no_display: passed"
exit $fail
