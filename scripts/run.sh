#!/usr/bin/env bash
# Opens the window; without a display, says so instead of letting the toolkit abort.
set -u
bin=$1
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "ridgemap: no display found (DISPLAY is not set); run it from a desktop session." >&2
    exit 1
fi
exec "$bin"
