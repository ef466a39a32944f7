#!/usr/bin/env bash
# Runs a cross-built Windows program under wine64, as ctest's emulator or by hand.
#
# Usage: scripts/windows/wine.sh [--ridgemap-prefix=DIR] PROGRAM.exe [ARGS...]
#        scripts/windows/wine.sh --stop      end the wineserver this wrapper keeps
#
# The wine prefix lives under the user's cache and is booted once; a wineserver is kept running
# (RIDGEMAP_WINESERVER_LINGER seconds after the last program ends, 900 by default), since a cold
# start costs seconds per program and a first run racing wine's own start-up services can hang.
# Qt's QT_* variables are handed on as WINEQT_* (wine keeps QT_* for itself and drops them).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

prefix=${RIDGEMAP_WINDOWS_PREFIX:-}
if [[ ${1:-} == --ridgemap-prefix=* ]]; then
    prefix=${1#--ridgemap-prefix=}
    shift
fi

export WINEPREFIX=${RIDGEMAP_WINEPREFIX:-$win_cache/wine}
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: wineboot would otherwise ask to download them.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

if [[ ${1:-} == --stop ]]; then
    [[ -d $WINEPREFIX ]] && "$wineserver" -k 2>/dev/null || true
    exit 0
fi
[[ $# -ge 1 ]] || { echo "usage: $0 [--ridgemap-prefix=DIR] PROGRAM.exe [ARGS...]" >&2; exit 2; }

[[ -n $prefix ]] || prefix=$("$win_here/deps.sh" --print-prefix)

start_server() {
    # Whatever outlives this script (the server, wine's services, the desktop) gets neither our
    # output nor the lock: a caller reading our output to its end (ctest's test discovery,
    # $(...)) would otherwise wait for them. A new server gets its services here, at once, for
    # the same reason; a second server for this prefix is refused (status 2) at once.
    if "$wineserver" -p"${RIDGEMAP_WINESERVER_LINGER:-900}" </dev/null >/dev/null 2>&1 8>&-; then
        "$wine" wineboot --init </dev/null >/dev/null 2>&1 8>&- || true
    fi
}

mkdir -p "$WINEPREFIX"
{
    flock 8
    # The desktop keeps the X display (or none) it was started with: a run on another one needs
    # a new server. Runs that share one display (a whole ctest) share the server.
    if [[ -e $WINEPREFIX/.ridgemap-display &&
        $(cat "$WINEPREFIX/.ridgemap-display") != "${DISPLAY:-}" ]]; then
        "$wineserver" -k </dev/null >/dev/null 2>&1 8>&- || true
        "$wineserver" -w </dev/null >/dev/null 2>&1 8>&- || true
    fi
    echo "${DISPLAY:-}" >"$WINEPREFIX/.ridgemap-display"
    start_server
} 8>"$WINEPREFIX.lock"

# Unix paths as wine sees them, on its Z: drive (the whole file system).
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

export WINEPATH="$(winpath "$prefix/bin")${WINEPATH:+;$WINEPATH}"
while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
export WINEQT_FORCE_STDERR_LOGGING=1
# The offscreen platform reads fonts from one folder, not the system's: the IPA Gothic fonts.
: "${WINEQT_QPA_FONTDIR:=$(winpath /usr/share/fonts/opentype/ipafont-gothic)}"
export WINEQT_QPA_FONTDIR

exec "$wine" "$@"
