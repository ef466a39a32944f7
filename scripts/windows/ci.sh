#!/usr/bin/env bash
# The Windows part of CI (.ci/run): the toolchain (from the cache when it is there), the whole
# project cross-built with warnings as errors, every test binary under wine, the package made,
# and the package tried as a user gets it (package-test.sh). One display and one wineserver serve
# the whole run, in a wine prefix of CI's own, in a Japanese Windows (japanese.sh).
#
# Usage: scripts/windows/ci.sh [LINUX_RIDGEMAP]
#   LINUX_RIDGEMAP  the Linux build whose outputs the Windows program must match (default: the
#                   one make test built for CI, build-ci/app/ridgemap, else build/app/ridgemap)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$win_here/japanese.sh"
cd "$win_repo"

build=build-windows-ci
jobs=$(nproc)
linux=${1:-}
if [[ -z $linux ]]; then
    for b in build-ci build; do
        if [[ -x $b/app/ridgemap ]]; then
            linux=$b/app/ridgemap
            break
        fi
    done
fi
[[ -n $linux && -x $linux ]] || { echo "windows: no Linux ridgemap to compare with (make test)" >&2; exit 1; }

t_start=$SECONDS
step() { # step WHAT COMMAND...: runs it, says how long it took
    local t0=$SECONDS
    echo "windows: $1 ..."
    "${@:2}"
    echo "windows: $1 took $((SECONDS - t0)) s"
}

step "toolchain (scripts/windows/deps.sh)" "$win_here/deps.sh"
prefix=$(win_prefix)

# A wine prefix of CI's own, kept in the cache like the toolchain: its server is CI's alone to end.
export RIDGEMAP_WINEPREFIX="$win_cache/wine-ci"
xvfb_pid=
cleanup() {
    "$win_here/wine.sh" --stop
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
}
trap cleanup EXIT
# The display the wineserver keeps for the whole run: the widget tests run offscreen, the
# package's window on this one (tests/smoke/smoke.sh takes it as SMOKE_DISPLAY).
displayfd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s $displayfd ]] && break; sleep 0.1; done
display=$(head -n 1 "$displayfd")
rm -f "$displayfd"
[[ -n $display ]] || { echo "windows: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display" SMOKE_DISPLAY=":$display"
win_japanese

# -O2 as the Linux build has it: at -O3 GCC 12 warns wrongly (-Wrestrict) about string appends.
step "configure" cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" \
    -DRIDGEMAP_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DRIDGEMAP_WERROR=ON
step "build" nice cmake --build "$build" --parallel "$jobs"
# The test binaries mostly wait on the wineserver: more of them at once than there are cores.
step "tests under wine" ctest --test-dir "$build" --output-on-failure -j $((jobs * 2 + 2))
step "package" "$win_here/package.sh" "$build"
step "package under wine" "$win_here/package-test.sh" "$build" "$linux" "$build/package/window.png"
echo "windows: passed in $((SECONDS - t_start)) s"
