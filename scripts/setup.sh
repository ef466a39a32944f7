#!/usr/bin/env bash
# Installs the Debian packages a build needs, and only those that are missing.
# Usage: scripts/setup.sh GROUP...   (groups: build ui smoke fuzz bench windows)
set -euo pipefail

declare -A group
group[build]="g++ make cmake clang-format libgtest-dev libproj-dev proj-data libpugixml-dev libexpat1-dev libcli11-dev libxml2-utils gpsbabel"
group[ui]="qt6-base-dev libgl-dev qt6-translations-l10n fonts-ipafont-gothic qt6-image-formats-plugins"
group[smoke]="xvfb xdotool x11-utils imagemagick desktop-file-utils"
group[fuzz]="clang libclang-rt-14-dev"
group[bench]="libbenchmark-dev time"
group[windows]="g++-mingw-w64-x86-64-posix wine64 nsis dpkg-dev gcc make tcl sqlite3 ninja-build cmake qt6-base-dev qt6-base-dev-tools libcli11-dev proj-data proj-bin fonts-ipafont-gothic xvfb imagemagick qt6-translations-l10n locales xdotool x11-utils"

wanted=()
for g in "$@"; do
    [[ -n "${group[$g]:-}" ]] || { echo "setup: unknown group '$g'" >&2; exit 2; }
    for p in ${group[$g]}; do wanted+=("$p"); done
done

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
        echo "setup: install them as root (apt-get install ${missing[*]}), or install sudo" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
