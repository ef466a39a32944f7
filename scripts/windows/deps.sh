#!/usr/bin/env bash
# Cross-builds, for Windows x64, the libraries RIDGEMAP links (Qt 6, PROJ with SQLite, pugixml,
# expat, GoogleTest) from Debian's own source packages into one prefix under the user's cache,
# named by the source versions, the mingw toolchain and these scripts. A prefix that is already
# complete is left alone, so only the first run on a machine pays.
#
# Usage: scripts/windows/deps.sh [--print-prefix] [--jobs N] [--keep-trees]
#   --print-prefix  print the prefix for the current key and exit (builds nothing)
#   --jobs N        parallel compile jobs (default: nproc)
#   --keep-trees    keep source and build trees under the cache folder, to look into them
#                   (by default they go once a piece is installed: a rebuild starts afresh)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# All of it in one block, read whole before it runs: editing this file during a build (its hash
# names the next one) must not change the build that is running.
{

jobs=$(nproc)
keep_trees=0
while [[ $# -gt 0 ]]; do
    case $1 in
        --print-prefix) win_prefix; exit 0 ;;
        --jobs) jobs=$2; shift ;;
        --keep-trees) keep_trees=1 ;;
        *) echo "deps: unknown argument '$1'" >&2; exit 2 ;;
    esac
    shift
done

t_start=$(date +%s)
"$win_repo/scripts/setup.sh" windows

key_text=$(win_key_text)
root="$win_cache/$(sha256sum <<<"$key_text" | cut -c1-16)"
prefix="$root/prefix"
mkdir -p "$root/stamps" "$root/logs"
echo "$key_text" >"$root/key.txt"

# Two builds of the same key at once (a developer and CI on one machine) would step on each other.
exec 9>"$root/lock"
if ! flock -n 9; then
    echo "deps: another build of $root is running; waiting"
    flock 9
fi

pieces=(qtbase qtimageformats sqlite proj expat pugixml googletest cli11 runtime)
todo=()
for p in "${pieces[@]}"; do [[ -e $root/stamps/$p ]] || todo+=("$p"); done
if [[ ${#todo[@]} -eq 0 ]]; then
    echo "deps: Windows prefix complete: $prefix ($(($(date +%s) - t_start)) s)"
    exit 0
fi
echo "deps: building into $prefix: ${todo[*]}"
mkdir -p "$prefix"

# --- Debian source packages, through an apt configuration of our own --------------------------
# The deb-src lines are made from the machine's own deb lines (deb822 .sources and one-line
# .list alike), for the release's own suites only; the system's apt configuration is untouched.
apt_dir="$win_cache/apt"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")

deb_src_lines() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        sed -E -n 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk '
            function flush(   u, s, nu, ns, uu, ss, opt) {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "") {
                    opt = signed != "" ? "[signed-by=" signed "] " : ""
                    nu = split(uris, uu, " "); ns = split(suites, ss, " ")
                    for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
                        print "deb-src " opt uu[u] " " ss[s] " " comps
                }
                types = uris = suites = comps = signed = enabled = ""
            }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, ""); val = $0 }
            key == "types" { types = val } key == "uris" { uris = val }
            key == "suites" { suites = val } key == "components" { comps = val }
            key == "signed-by" { signed = val } key == "enabled" { enabled = tolower(val) }
            END { flush() }' "$f"
    done
}

apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list"
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
    -o APT::Sandbox::User="$(id -un)")
apt_src() { apt-get -q "${apt_opts[@]}" "$@"; }

apt_prepare() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    deb_src_lines | awk -v c="$codename" '$0 ~ (" " c "(-[a-z]+)? ")' | sort -u \
        >"$apt_dir/sources.list"
    if [[ ! -s $apt_dir/sources.list ]]; then
        echo "deps: no deb line for $codename in the machine's apt sources" >&2
        exit 1
    fi
    apt_src update >"$root/logs/apt-update.log" 2>&1 ||
        { tail -20 "$root/logs/apt-update.log" >&2; exit 1; }
}

fetch() { # fetch SOURCE-PACKAGE into $root/src/SOURCE-PACKAGE, print the unpacked folder
    local s=$1 want v
    want=$(win_source_version "$s")
    rm -rf "$root/src/$s"
    mkdir -p "$root/src/$s"
    # The version apt would install first; a mirror can lack a source it lists (a security
    # update's .dsc), and then the newest one it does serve.
    [[ $want != none ]] || want=
    for v in $want $(apt-cache "${apt_opts[@]}" showsrc --only-source "$s" 2>/dev/null |
        awk '/^Version:/ {print $2}' | sort -rV | grep -vxF "${want:-none}"); do
        if (cd "$root/src/$s" && apt_src source --only-source "$s=$v") \
            >>"$root/logs/fetch-$s.log" 2>&1; then
            echo "source $s $v" >>"$root/versions.txt"
            [[ $v == "$want" ]] || echo "deps: $s ${want:-(none known)} is not on the mirror; built $v" >&2
            find "$root/src/$s" -mindepth 1 -maxdepth 1 -type d | head -1
            return 0
        fi
        rm -rf "${root:?}/src/$s"/*
    done
    echo "deps: no source of $s could be fetched; see $root/logs/fetch-$s.log" >&2
    return 1
}

drop_trees() {
    [[ $keep_trees -eq 1 ]] || rm -rf "$root/src/$1" "$root/build/$1"
}

# --- the pieces ---------------------------------------------------------------------------------
cmake_configure() { # cmake_configure SRC BUILD ARGS...
    local src=$1 bld=$2
    shift 2
    rm -rf "$bld"  # what a failed run left
    cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" \
        -DRIDGEMAP_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@"
}

cmake_install() { # cmake_install BUILD
    cmake --build "$1" --parallel "$jobs"
    cmake --install "$1"
}

cmake_cross() { # cmake_cross SRC BUILD ARGS...: configure, build and install one CMake project
    cmake_configure "$@"
    cmake_install "$2"
}

build_sqlite() {
    local src bld
    src=$(fetch sqlite3)
    bld="$root/build/sqlite3"
    mkdir -p "$bld"
    # The amalgamation is made by the host (tclsh, lemon); only sqlite3.c is cross-compiled.
    (cd "$bld" && "$src/configure" --disable-tcl && make -j "$jobs" sqlite3.c)
    "${win_triple}-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
        -c "$bld/sqlite3.c" -o "$bld/sqlite3.o"
    mkdir -p "$prefix/lib" "$prefix/include"
    rm -f "$prefix/lib/libsqlite3.a"
    "${win_triple}-ar" rcs "$prefix/lib/libsqlite3.a" "$bld/sqlite3.o"
    cp "$bld/sqlite3.h" "$bld/sqlite3ext.h" "$prefix/include/"
    drop_trees sqlite3
}

build_proj() {
    local src
    src=$(fetch proj)
    # proj.db is not made here: the one Debian ships (proj-data) is copied, so Windows and Linux
    # read the same database. The build still wants a host sqlite3 to make its own.
    cmake_cross "$src" "$root/build/proj" -DENABLE_TIFF=OFF -DENABLE_CURL=OFF \
        -DBUILD_PROJSYNC=OFF -DBUILD_TESTING=OFF -DBUILD_APPS=OFF -DBUILD_CS2CS=ON \
        -DBUILD_CCT=OFF -DBUILD_GEOD=OFF -DBUILD_GIE=OFF -DBUILD_PROJ=OFF -DBUILD_PROJINFO=OFF \
        -DSQLITE3_INCLUDE_DIR="$prefix/include" -DSQLITE3_LIBRARY="$prefix/lib/libsqlite3.a" \
        -DEXE_SQLITE3="$(command -v sqlite3)"
    cp /usr/share/proj/proj.db "$prefix/share/proj/proj.db"
    drop_trees proj
}

build_expat() {
    local src bld="$root/build/expat"
    src=$(fetch expat)
    cmake_configure "$src/expat" "$bld" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
        -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
    # Debian's expat patches test `XML_DTD == 1`, as its autotools build defines it; expat's own
    # CMake build defines these switches empty.
    sed -i -E 's/^#define (XML_DTD|XML_NS|XML_DEV_URANDOM)$/#define \1 1/' "$bld/expat_config.h"
    cmake_install "$bld"
    drop_trees expat
}

build_pugixml() {
    local src
    src=$(fetch pugixml)
    cmake_cross "$src" "$root/build/pugixml" -DPUGIXML_BUILD_TESTS=OFF
    drop_trees pugixml
}

build_googletest() {
    local src
    src=$(fetch googletest)
    cmake_cross "$src" "$root/build/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    drop_trees googletest
}

build_cli11() {
    # Header-only: Debian's headers and CMake package as they are, placed in the prefix so that
    # find_package(CLI11) finds them there and nowhere on the host.
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    rm -rf "$prefix/include/CLI" "$prefix/share/cmake/CLI11"
    cp -r /usr/include/CLI "$prefix/include/"
    cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
}

build_runtime() {
    # The mingw runtime DLLs every C++ program of ours needs beside it.
    local gcc_dir
    gcc_dir=$(dirname "$("${win_triple}-g++-posix" -print-libgcc-file-name)")
    mkdir -p "$prefix/bin"
    cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
        "/usr/$win_triple/lib/libwinpthread-1.dll" "$prefix/bin/"
}

build_qtbase() {
    local src bld
    src=$(fetch qt6-base)
    bld="$root/build/qtbase"
    rm -rf "$bld"
    mkdir -p "$bld"
    # Only what the window and its tests use: Core, Gui, Widgets, Test and the windows,
    # offscreen and windowsvista plugins. Everything else is cut to keep a cold CI build short.
    (cd "$bld" && "$src/configure" -prefix "$prefix" -release -shared \
        -xplatform win32-g++ -device-option CROSS_COMPILE="${win_triple}-" \
        -qt-host-path /usr -nomake examples -nomake tests -nomake benchmarks \
        -no-dbus -no-opengl -no-icu -no-glib \
        -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-freetype -no-feature-tabletevent \
        "${qt_cut[@]}" \
        -- -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" -DRIDGEMAP_WINDOWS_PREFIX="$prefix" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
    cmake --build "$bld" --parallel "$jobs"
    cmake --install "$bld"
    drop_trees qt6-base
    rm -rf "$bld"
}

# Modules and features of qtbase that nothing of ours uses.
qt_cut=(
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-printsupport
    -no-feature-concurrent -no-feature-vulkan
    # Direct2D is a second windows plugin. Without it 6.4's Gui leaves out the DirectWrite font
    # database that the windows plugin still calls; that database is only used when asked for
    # (-platform windows:fontengine=directwrite), so it goes too and GDI's stays the default.
    -no-feature-direct2d -no-feature-directwrite3
    -no-feature-pdf -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
    -no-feature-textodfwriter -no-feature-sessionmanager -no-feature-systemtrayicon
    -no-feature-movie
    # Widgets no window of ours has.
    -no-feature-graphicsview -no-feature-mdiarea -no-feature-calendarwidget
    -no-feature-datetimeedit -no-feature-fontdialog -no-feature-colordialog -no-feature-wizard
    -no-feature-dial -no-feature-lcdnumber -no-feature-splashscreen -no-feature-keysequenceedit
    -no-feature-undoview -no-feature-fontcombobox -no-feature-syntaxhighlighter
)

build_qtimageformats() {
    local src bld
    src=$(fetch qt6-imageformats)
    bld="$root/build/qtimageformats"
    rm -rf "$bld"
    mkdir -p "$bld"
    # For TIFF scans, with the libtiff the module bundles; WebP's bundled library is the only
    # other one that costs build time (tga, wbmp and icns are a file each).
    (cd "$bld" && "$prefix/bin/qt-configure-module" "$src" \
        -no-feature-webp -no-feature-jasper -no-feature-mng -- -DINPUT_tiff=qt)
    cmake --build "$bld" --parallel "$jobs"
    cmake --install "$bld"
    drop_trees qt6-imageformats
    rm -rf "$bld"
}

# --- run what is missing, timed -----------------------------------------------------------------
t0=$(date +%s)
apt_prepare
echo "deps: source lists ($(($(date +%s) - t0)) s)"
for p in "${todo[@]}"; do
    t0=$(date +%s)
    echo "deps: $p ..."
    # In the background and on its own, not under `if` or `&&`: there set -e would be ignored.
    # The CPU time too: divided by the cores, it tells what a smaller machine will take.
    ("build_$p"; times >"$root/logs/$p.cpu") >"$root/logs/$p.log" 2>&1 &
    if ! wait $!; then
        echo "deps: $p failed; the end of $root/logs/$p.log:" >&2
        tail -40 "$root/logs/$p.log" >&2
        exit 1
    fi
    t=$(($(date +%s) - t0))
    cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, a, "m"); s += a[1] * 60 + a[2] } }
        END { printf "%d", s }' "$root/logs/$p.cpu")
    printf 'deps: %-15s %3d min %02d s  (CPU %d min %02d s)\n' "$p" $((t / 60)) $((t % 60)) \
        $((cpu / 60)) $((cpu % 60)) | tee -a "$root/times.txt"
    grep -h 'is not on the mirror' "$root/logs/$p.log" || true
    touch "$root/stamps/$p"
done
rmdir "$root/src" "$root/build" 2>/dev/null || true
t=$(($(date +%s) - t_start))
echo "deps: Windows prefix complete: $prefix ($((t / 60)) min $((t % 60)) s, $(du -sh "$prefix" | cut -f1))"
exit 0
}
