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
[[ $fail -eq 0 ]] && echo "no_display: passed"
exit $fail
