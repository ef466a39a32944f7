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

# The source version of each of win_sources, as "name version" lines: the version apt would
# install (so `apt-get source` finds it on the mirror), else the installed one when apt's lists
# are empty. One apt-cache call for all, since each costs most of a second.
win_source_versions() {
    local s wanted=() bins=()
    for s in "${win_sources[@]}"; do bins+=("${win_source_of[$s]}"); done
    declare -A cand=() srcver=()
    local pkg ver
    while read -r pkg ver; do
        [[ $ver == "(none)" ]] || cand[$pkg]=$ver
    done < <(apt-cache policy "${bins[@]}" 2>/dev/null |
        awk '/^[^ ].*:$/ { p = substr($0, 1, length($0) - 1) } /Candidate:/ { print p, $2 }')
    for pkg in "${bins[@]}"; do [[ -n ${cand[$pkg]:-} ]] && wanted+=("$pkg=${cand[$pkg]}"); done
    # "Source: name (version)" only when the binary was rebuilt on its own (binNMU).
    if [[ ${#wanted[@]} -gt 0 ]]; then
        while read -r pkg ver; do srcver[$pkg]=$ver; done < <(apt-cache show "${wanted[@]}" \
            2>/dev/null | awk '
                /^Package:/ { p = $2; v = "" } /^Version:/ { if (v == "") v = $2 }
                /^Source:/ && /\(/ { v = $3; gsub(/[()]/, "", v) }
                /^$/ && p != "" { print p, v; p = "" } END { if (p != "") print p, v }')
    fi
    for s in "${win_sources[@]}"; do
        pkg=${win_source_of[$s]}
        ver=${srcver[$pkg]:-}
        [[ -n $ver ]] || ver=$(dpkg-query -W -f='${source:Version}' "$pkg" 2>/dev/null) || ver=none
        echo "$s $ver"
    done
}

# The source version of one source package.
win_source_version() { win_source_versions | awk -v s="$1" '$1 == s { print $2 }'; }

# Everything the built prefix depends on, one fact a line; its hash names the cache folder.
win_key_text() {
    win_source_versions | sed 's/^/source /'
    dpkg-query -W -f='package ${Package} ${Version}\n' g++-mingw-w64-x86-64-posix \
        gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 \
        qt6-base-dev-tools proj-data 2>/dev/null
    echo "scripts $(cat "$win_here/deps.sh" "$win_here/lib.sh" "$win_toolchain" | sha256sum | cut -c1-16)"
}

win_key() { sha256sum <<<"$(win_key_text)" | cut -c1-16; }

# The installed prefix for the current key (not necessarily built yet).
win_prefix() { echo "$win_cache/$(win_key)/prefix"; }
