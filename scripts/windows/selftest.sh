#!/usr/bin/env bash
# Shows that the Windows toolchain works end to end, in a scratch folder: a Qt window with
# Japanese text under wine (offscreen, and on Xvfb with the windows plugin), a GoogleTest binary
# through ctest with the emulator, PROJ against the native cs2cs, and Win32's CP932 against
# glibc's. Builds the prefix first if it is not there.
#
# Usage: scripts/windows/selftest.sh [--keep]   (--keep leaves the scratch folder and screenshots)
#        RIDGEMAP_WINDOWS_PREFIX=DIR scripts/windows/selftest.sh   (a prefix built before)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

keep=0
[[ ${1:-} == --keep ]] && keep=1

# RIDGEMAP_WINDOWS_PREFIX names a prefix built before, as the toolchain file takes it.
if [[ -n ${RIDGEMAP_WINDOWS_PREFIX:-} ]]; then
    prefix=$RIDGEMAP_WINDOWS_PREFIX
else
    "$win_here/deps.sh"
    prefix=$(win_prefix)
fi
wine_sh="$win_here/wine.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ridgemap-win-selftest.XXXXXX")
xvfb_pid=

cleanup() {
    # The wineserver is kept between runs, but this one knows a display that is about to go.
    "$wine_sh" --stop
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ $keep -eq 1 ]]; then echo "selftest: kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

passed=0
failed=0
check() { # check WHAT EXPECTED ACTUAL
    if [[ $2 == "$3" ]]; then
        echo "selftest: ok   $1"
        passed=$((passed + 1))
    else
        echo "selftest: FAIL $1: expected [$2], got [$3]"
        failed=$((failed + 1))
    fi
}
field() { sed -n "s/^$1=//p" <<<"$2" | tr -d '\r' | head -1; }
hexof() { od -An -tx1 | tr -d ' \n'; }
exec 3>&1  # where `timed` reports, whatever its command's output is sent to
timed() { # timed WHAT COMMAND...
    local t0=$SECONDS rc=0
    "${@:2}" || rc=$?
    echo "selftest: $1 took $((SECONDS - t0)) s" >&3
    return $rc
}

# --- what the host says -------------------------------------------------------------------------
ken=$(printf '剣ヶ峰' | iconv -f UTF-8 -t CP932 | hexof)
tilde=$(printf '\uFF5E' | iconv -f UTF-8 -t CP932 | hexof)
# glibc writes U+301C as 81 60, which reads back as U+FF5E: a codec that checks the round trip
# refuses it, as Win32 with WC_NO_BEST_FIT_CHARS does.
wave_back=$(printf '\u301C' | iconv -f UTF-8 -t CP932 | iconv -f CP932 -t UTF-8 | hexof)
check "glibc reads U+301C back as U+FF5E" "efbd9e" "$wave_back"
cs2cs_native=$(echo 35.65 139.74 | cs2cs -f %.12f EPSG:4301 EPSG:4326)

# --- build --------------------------------------------------------------------------------------
echo "selftest: building in $scratch/build"
cmake -S "$win_here/selftest" -B "$scratch/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" -DRIDGEMAP_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DHOST_CP932_KENGAMINE="$ken" -DHOST_CP932_TILDE="$tilde" \
    -DHOST_CS2CS="$cs2cs_native" -DPROJ_DATA_DIR="Z:${prefix//\//\\}\\share\\proj" \
    >"$scratch/configure.log" 2>&1 || { tail -30 "$scratch/configure.log"; exit 1; }
timed "the build (with test discovery under wine)" cmake --build "$scratch/build" \
    >"$scratch/build.log" 2>&1 || { tail -30 "$scratch/build.log"; exit 1; }

# --- GoogleTest through ctest and the emulator --------------------------------------------------
echo "selftest: ctest"
timed ctest ctest --test-dir "$scratch/build" --output-on-failure >"$scratch/ctest.log" 2>&1 || cat "$scratch/ctest.log"
check "ctest under wine" "100% tests passed, 0 tests failed out of 8" \
    "$(grep 'tests passed' "$scratch/ctest.log")"

# --- PROJ's own cs2cs, Windows against native ---------------------------------------------------
cs2cs_wine=$(echo 35.65 139.74 | "$wine_sh" "$prefix/bin/cs2cs.exe" -f %.12f EPSG:4301 EPSG:4326 | tr -d '\r')
check "cs2cs.exe EPSG:4301 -> 4326 as native ($cs2cs_native)" "$cs2cs_native" "$cs2cs_wine"

# --- the window, offscreen ----------------------------------------------------------------------
convert -size 4x3 xc:red "$scratch/red.tif"
hello="$scratch/build/hello.exe"
out=$(timed "hello.exe offscreen" "$wine_sh" "$hello" -platform offscreen --tiff "$scratch/red.tif" --grab "$scratch/offscreen.png")
echo "$out" | sed 's/^/selftest:   /'
check "offscreen platform" "offscreen" "$(field platform "$out" | cut -d' ' -f1)"
check "Japanese glyphs offscreen" "ok" "$(field glyphs "$out" | cut -d' ' -f1)"
formats=",$(field formats "$out"),"
for f in bmp png jpeg tiff; do
    check "image format $f" yes "$([[ $formats == *,$f,* ]] && echo yes || echo no)"
done
check "TIFF read through the plugin" "4x3 #ff0000" "$(field tiff "$out" | cut -d' ' -f1,2)"
check "offscreen grab" "saved" "$(field grab "$out")"
check "QtTest's click reaches the button" "1" "$(field clicks "$out")"

# --- the window on Xvfb with the windows plugin -------------------------------------------------
n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 800x300x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
export DISPLAY=":$n"
"$wine_sh" "$hello" --show 15000 --ready "$scratch/ready" >"$scratch/windows.out" 2>&1 &
hello_pid=$!
for _ in $(seq 600); do [[ -e $scratch/ready ]] && break; sleep 0.1; done
import -window root "$scratch/windows.png"
kill "$hello_pid" 2>/dev/null || true
wait "$hello_pid" 2>/dev/null || true
out=$(cat "$scratch/windows.out")
echo "$out" | sed 's/^/selftest:   /'
check "windows platform and style" "windows windowsvista" \
    "$(field platform "$out" | sed 's/ style=/ /')"
check "Japanese glyphs with the windows plugin" "ok" "$(field glyphs "$out" | cut -d' ' -f1)"
# An empty Xvfb screen is one colour; a window with text has many.
colours=$(convert "$scratch/windows.png" -format %k info:)
check "a window on the screen" yes "$([[ $colours -gt 16 ]] && echo yes || echo no)"
echo "selftest: screenshots $scratch/offscreen.png $scratch/windows.png"

echo "selftest: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
