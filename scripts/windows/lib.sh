# Shared by deps.sh, wine.sh and selftest.sh: where the Windows toolchain lives and what names it.
# Sourced, not run.

win_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
win_repo=$(cd "$win_here/../.." && pwd)
win_toolchain="$win_repo/cmake/mingw-w64-x86_64.cmake"
win_cache="${XDG_CACHE_HOME:-$HOME/.cache}/ridgemap/windows"
win_triple=x86_64-w64-mingw32

# The Debian binary package that names each source package we build, and so its version.
declare -A win_source_of=(
    [qt6-base]=qt6-base-dev
    [qt6-imageformats]=qt6-image-formats-plugins
    [sqlite3]=libsqlite3-dev
    [proj]=libproj-dev
    [expat]=libexpat1-dev
    [pugixml]=libpugixml-dev
    [googletest]=libgtest-dev
    [cli11]=libcli11-dev
)
win_sources=(qt6-base qt6-imageformats sqlite3 proj expat pugixml googletest cli11)

# The source version behind a binary package: the one apt would install (so `apt-get source`
# finds it on the mirror), else the installed one when apt's lists are empty.
win_source_version() {
    local bin=$1 v src
    v=$(apt-cache policy "$bin" 2>/dev/null | awk '/Candidate:/ {print $2; exit}')
    if [[ -n $v && $v != "(none)" ]]; then
        src=$(apt-cache show "$bin=$v" 2>/dev/null | awk -F': ' '/^Source:/ {print $2; exit}')
    else
        v=$(dpkg-query -W -f='${Version}' "$bin" 2>/dev/null) || return 1
        src=$(dpkg-query -W -f='${source:Package} (${source:Version})' "$bin")
    fi
    # "Source: name (version)" only when the binary was rebuilt on its own (binNMU).
    if [[ $src =~ \((.*)\) ]]; then echo "${BASH_REMATCH[1]}"; else echo "$v"; fi
}

win_pkg_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }

# Everything the built prefix depends on, one fact a line; its hash names the cache folder.
win_key_text() {
    local s
    for s in "${win_sources[@]}"; do
        echo "source $s $(win_source_version "${win_source_of[$s]}")"
    done
    local p
    for p in g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
        binutils-mingw-w64-x86-64 qt6-base-dev-tools proj-data; do
        echo "package $p $(win_pkg_version "$p")"
    done
    echo "scripts $(cat "$win_here/deps.sh" "$win_here/lib.sh" "$win_toolchain" | sha256sum | cut -c1-16)"
}

win_key() { win_key_text | sha256sum | cut -c1-16; }

# The installed prefix for the current key (not necessarily built yet).
win_prefix() { echo "$win_cache/$(win_key)/prefix"; }
