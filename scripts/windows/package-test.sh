#!/usr/bin/env bash
# Tries the Windows package as a user gets it, under wine, in a Japanese Windows (code page 932,
# Japanese display language): the program unpacked from the zip alone, with none of the build's
# libraries in reach; its command line against the Linux build's on the same files, byte for
# byte; its console output; its window offscreen and on a desktop (screenshot checked); Qt's
# own texts in Japanese from the package's translations; and the installer, installed silently,
# run, and uninstalled.
#
# Usage: scripts/windows/package-test.sh BUILD LINUX_RIDGEMAP [SHOT]
#   BUILD           the tree package.sh made the package in (its ui_tests.exe is used when built)
#   LINUX_RIDGEMAP  the Linux build's ridgemap, whose outputs the Windows one must match
#   SHOT            where the desktop screenshot goes (default BUILD/package/window.png)
# A display for the desktop run: SMOKE_DISPLAY (":N", an empty Xvfb of the caller's) or its own.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$win_here/japanese.sh"

build=$(cd "${1:?usage: $0 BUILD LINUX_RIDGEMAP [SHOT]}" && pwd)
linux=$(realpath "${2:?usage: $0 BUILD LINUX_RIDGEMAP [SHOT]}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
prefix=$(sed -n 's/^RIDGEMAP_WINDOWS_PREFIX:PATH=//p' "$build/CMakeCache.txt")
name="ridgemap-$version-windows-x64"
shot=${3:-$build/package/window.png}
zip="$build/$name.zip"
setup="$build/$name-setup.exe"
[[ -f $zip && -f $setup ]] || { echo "package-test: no package in $build (package.sh)" >&2; exit 1; }

win_japanese  # LANG and LOCPATH of a Japanese Windows for wine, and for the Linux build alike
unset PROJ_DATA PROJ_LIB QT_QPA_PLATFORM
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ridgemap-package-test.XXXXXX")
wineprefix=${RIDGEMAP_WINEPREFIX:-$win_cache/wine}  # as wine.sh keeps it
installed="$wineprefix/drive_c/Program Files/RIDGEMAP"
window_pid=
cleanup() {
    [[ -n $window_pid ]] && kill "$window_pid" 2>/dev/null
    # An installation a failed run left behind goes, so the next run starts from none.
    if [[ -d $installed ]]; then
        rm -rf "$installed"
        for key in 'Software\Classes\RIDGEMAP.DataFile' 'Software\Classes\.MND' \
            'Software\Classes\.DAT' 'Software\Classes\Applications\ridgemap.exe' \
            'Software\Microsoft\Windows\CurrentVersion\Uninstall\RIDGEMAP'; do
            "$win_here/wine.sh" --ridgemap-prefix="$scratch" reg delete "HKLM\\$key" /f \
                >/dev/null 2>&1 || true
        done
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

passed=0
failed=0
check() { # check WHAT EXPECTED ACTUAL
    if [[ $2 == "$3" ]]; then
        passed=$((passed + 1))
    else
        echo "package-test: FAIL $1: expected [$2], got [$3]"
        failed=$((failed + 1))
    fi
}

# The unpacked program, with no library of the build in reach: wine.sh is pointed at an empty
# prefix, so every DLL and plugin must come from the package's own folder.
(cd "$scratch" && cmake -E tar xf "$zip")
app="$scratch/$name"
none="$scratch/no-prefix"
mkdir -p "$none"
packaged() { "$win_here/wine.sh" --ridgemap-prefix="$none" "$app/ridgemap.exe" "$@"; }

check "ridgemap.exe --version" "ridgemap $version" "$(packaged --version | tr -d '\r')"
check "ridgemap.exe locate" "35.4730 136.4115" "$(packaged locate --scale 25000 --corner \
    35.4500,136.3730 --sides 370,370,452,452 --left 226 --bottom 185 | tr -d '\r')"

# --- the command line against the Linux build's ------------------------------------------------
# The same files in two folders of the same name, each program in one, every name relative: what
# each prints, writes and says is compared byte for byte, status included.
samples() {
    mkdir -p "$1"
    iconv -f UTF-8 -t CP932 >"$1/KITA.MND" <<'EOF'
MeshSize=-1
剣ヶ峰            35.2126 138.4339 3776    53383614        01 日本最高地点
槍ヶ岳            36.2026 137.3857 3180                    02 北鎌尾根
白山              36.0917 136.4618 2702
壊れた行
伊吹山            35.2505 136.2421 1377
ｶﾀｶﾅ山            35.4512 136.3805 1234.5
重複点            36.0917 136.4618 2702
-1の点            35.1000 -1 100
EOF
    sed -i 's/$/\r/' "$1/KITA.MND"
    cp "$1/KITA.MND" "$1/剣ヶ峰.MND"
    cp "$1/KITA.MND" "$1/写し.MND"
    cat >"$1/points.gpx" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="package-test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="35.4730" lon="136.4115"><ele>1377</ele><name>伊吹山</name><cmt>百名山</cmt></wpt>
  <wpt lat="35.3637667" lon="138.7240083"><ele>3776.2</ele><name>富士山～剣ヶ峰</name></wpt>
</gpx>
EOF
    # One the import refuses whole: a name with a blank.
    sed 's|</gpx>|  <wpt lat="36.2913806" lon="137.6449917"><name>穂高 岳</name></wpt>\n</gpx>|' \
        "$1/points.gpx" >"$1/refused.gpx"
    printf '\xEF\xBB\xBF山名,緯度(度分秒),経度(度分秒),標高\r\n北岳,35.4028,138.1409,3193\r\n' \
        >"$1/points.csv"
    printf '間ノ岳,35.3846,138.1343,3190\r\n〜の山,35.1,138.1,1\r\n' >>"$1/points.csv"
}
commands=(
    "locate --scale 25000 --corner 35.4500,136.3730 --sides 370,370,452,452 --left 226 --bottom 185"
    "locate --scale 50000 --corner 35.4000,136.3000 --sides 369.8,369.9,451.8,452.7 --right 1 --top 2"
    "check KITA.MND"
    "export KITA.MND --gpx"
    "export KITA.MND --gpx --datum tokyo"
    "export KITA.MND --csv"
    "export KITA.MND --csv --datum tokyo"
    "export 剣ヶ峰.MND --gpx -o 剣ヶ峰.gpx"
    "export 剣ヶ峰.MND --csv --datum tokyo -o 剣ヶ峰.csv"
    "import points.gpx --into KITA.MND --dry-run"
    "import refused.gpx --into KITA.MND --dry-run"
    "import refused.gpx --into 写し.MND"
    "import points.csv --into KITA.MND --dry-run --datum tokyo"
    "import points.gpx --into 写し.MND"
    "import points.csv --into 写し.MND --datum tokyo"
    "check none.MND"
    "export KITA.MND --kml"
    "--help"
    "import --help"
)
samples "$scratch/linux/run"
samples "$scratch/windows/run"
for i in "${!commands[@]}"; do
    read -r -a args <<<"${commands[$i]}"
    status=0
    (cd "$scratch/linux/run" && "$linux" "${args[@]}" >"../$i.out" 2>"../$i.err") || status=$?
    echo "$status" >"$scratch/linux/$i.status"
    status=0
    (cd "$scratch/windows/run" && packaged "${args[@]}" >"../$i.out" 2>"../$i.err") || status=$?
    echo "$status" >"$scratch/windows/$i.status"
done
compared=0
for f in "$scratch"/linux/* "$scratch"/linux/run/*; do
    other="$scratch/windows/${f#"$scratch"/linux/}"
    [[ -d $f ]] && continue
    compared=$((compared + 1))
    if ! cmp -s "$f" "$other"; then
        echo "package-test: FAIL ${f#"$scratch"/linux/} differs from Linux's:"
        diff <(od -c "$f") <(od -c "$other" 2>/dev/null) | head -6
        failed=$((failed + 1))
    fi
done
# Every file the Windows program made is one the Linux one made too.
check "files made" "$(cd "$scratch/linux/run" && ls | sort)" "$(cd "$scratch/windows/run" && ls | sort)"
# And they did what was asked of them, so the comparison is of work done, not of refusals alone.
status_of() { # status_of COMMAND: the Windows program's status for it
    local i
    for i in "${!commands[@]}"; do
        [[ ${commands[$i]} == "$1" ]] && cat "$scratch/windows/$i.status"
    done
}
check "statuses of an export, an import and a refused import" "0 0 1" \
    "$(status_of "export 剣ヶ峰.MND --gpx -o 剣ヶ峰.gpx") $(status_of "import points.gpx --into 写し.MND") $(status_of "import refused.gpx --into 写し.MND")"
echo "package-test: ${#commands[@]} commands, $compared outputs and files compared with Linux's"

# --- the console ------------------------------------------------------------------------------
# On a terminal wine gives the program a console of code page 932: Japanese reads right only when
# written through the console's wide API, as bytes it would be read in that code page.
console=$(script -qec "'$win_here/wine.sh' --ridgemap-prefix='$none' '$app/ridgemap.exe' --help" \
    /dev/null | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r')
check "Japanese help on the console" yes "$([[ $console == *使い方:*サブコマンド* ]] && echo yes || echo no)"

# --- the window -------------------------------------------------------------------------------
# Offscreen: the window module and Qt's platform plugin load from the package, and it keeps
# running until it is ended.
QT_QPA_PLATFORM=offscreen QT_DEBUG_PLUGINS=1 packaged >"$scratch/offscreen.out" \
    2>"$scratch/offscreen.err" &
window_pid=$!
for _ in $(seq 100); do grep -q 'qoffscreen.dll" loaded library' "$scratch/offscreen.err" && break; sleep 0.1; done
sleep 2
alive=$(kill -0 "$window_pid" 2>/dev/null && echo yes || echo no)
kill "$window_pid" 2>/dev/null || true
wait "$window_pid" 2>/dev/null || true
window_pid=
check "the window offscreen keeps running" yes "$alive"
check "the offscreen plugin is the package's" yes \
    "$(grep -q "\"Z:${app//\//\\/}/platforms/qoffscreen.dll\" loaded library" "$scratch/offscreen.err" &&
        echo yes || echo no)"

# On a desktop: the Linux smoke test itself, the program being the package's under wine.
runner="$scratch/run-packaged.sh"
printf '#!/usr/bin/env bash\nexec %q --ridgemap-prefix=%q %q "$@"\n' "$win_here/wine.sh" "$none" \
    "$app/ridgemap.exe" >"$runner"
chmod +x "$runner"
smoke=$(bash "$win_repo/tests/smoke/smoke.sh" "$runner" "$shot" 2>&1 | grep '^smoke:' || true)
echo "$smoke" | sed 's/^/package-test:   /'
check "the window on a desktop (tests/smoke/smoke.sh)" yes \
    "$([[ $smoke == *"smoke: passed"* ]] && echo yes || echo no)"

# Qt's dialogs in Japanese from the package's translations: the widget tests of the real message
# boxes and file dialogs, run from a copy of the package folder with the package's qt.conf.
if [[ -f $build/tests/ui/ui_tests.exe ]]; then
    cp -r "$app" "$scratch/ui"
    cp "$build/tests/ui/ui_tests.exe" "$prefix/bin/Qt6Test.dll" "$scratch/ui/"
    ui=$(QT_QPA_PLATFORM=offscreen "$win_here/wine.sh" --ridgemap-prefix="$none" \
        "$scratch/ui/ui_tests.exe" --gtest_filter='RealPrompts.*:RealFileDialogs.Titles*' 2>&1 |
        tr -d '\r' | grep -E '^\[  (PASSED|FAILED) ' | paste -sd' ')
    check "Qt's message boxes and file dialogs in Japanese from the package" yes \
        "$([[ $ui == "[  PASSED  ] "* && $ui != *FAILED* ]] && echo yes || echo "no: $ui")"
else
    echo "package-test: no ui_tests.exe in $build: Qt's dialogs from the package not tried"
fi

# --- the installer ----------------------------------------------------------------------------
"$win_here/wine.sh" --ridgemap-prefix="$none" "$setup" /S
check "installed ridgemap.exe --version" "ridgemap $version" \
    "$("$win_here/wine.sh" --ridgemap-prefix="$none" "$installed/ridgemap.exe" --version | tr -d '\r')"
check "installed files" "$(cd "$app" && find . -type f | sort)" \
    "$(cd "$installed" && find . -type f ! -name uninstall.exe | sort)"
menu="$wineprefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/RIDGEMAP"
check "Start-menu entry" yes "$([[ -f $menu/RIDGEMAP.lnk ]] && echo yes || echo no)"
# reg writes in the console's code page, 932 here, also to a pipe.
regquery() {
    "$win_here/wine.sh" --ridgemap-prefix="$none" reg query "$@" 2>/dev/null |
        iconv -f CP932 -t UTF-8 | tr -d '\r'
}
regval() { regquery "$1" /ve | sed -n 's/.*REG_SZ *//p'; }
check ".MND opens in RIDGEMAP" "RIDGEMAP.DataFile" "$(regval 'HKLM\Software\Classes\.MND')"
check ".DAT opens in RIDGEMAP" "RIDGEMAP.DataFile" "$(regval 'HKLM\Software\Classes\.DAT')"
check "the data file's command" '"C:\Program Files\RIDGEMAP\ridgemap.exe" --open "%1"' \
    "$(regval 'HKLM\Software\Classes\RIDGEMAP.DataFile\shell\open\command')"
check "uninstall entry" "RIDGEMAP（みねあるきデータ作成支援ツール）" \
    "$(regquery 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RIDGEMAP' /v DisplayName |
        sed -n 's/.*REG_SZ *//p')"
# A double click on a data file: the shell hands it to what the registry names for .MND, and
# the window tries it as its data file. A GPX under a Japanese .MND name is refused there, in a
# message box on the desktop, which shows that the name came through whole.
if [[ -n ${DISPLAY:-} ]]; then
    double="$scratch/windows/run/地図.MND"
    cp "$scratch/windows/run/points.gpx" "$double"
    "$win_here/wine.sh" --ridgemap-prefix="$none" start /unix "$double"
    box=$(timeout 60 xdotool search --sync --onlyvisible --name '^エラーメッセージ$' 2>/dev/null |
        head -n 1 || true)
    check "a data file opened from the shell reaches the window" yes \
        "$([[ -n $box ]] && echo yes || echo no)"
    "$win_here/wine.sh" --ridgemap-prefix="$none" taskkill /f /im ridgemap.exe >/dev/null 2>&1 || true
else
    echo "package-test: no DISPLAY: a data file opened from the shell not tried"
fi
# The uninstaller copies itself away and goes on from there; it is done when the folder is gone.
"$win_here/wine.sh" --ridgemap-prefix="$none" "$installed/uninstall.exe" /S
for _ in $(seq 300); do [[ -d $installed || -d $menu ]] || break; sleep 0.1; done
check "uninstalled files" no "$([[ -e $installed ]] && echo yes || echo no)"
check "uninstalled Start-menu entry" no "$([[ -e $menu ]] && echo yes || echo no)"
check "uninstalled association" "" "$(regval 'HKLM\Software\Classes\RIDGEMAP.DataFile')"
check "uninstalled .MND" "" "$(regval 'HKLM\Software\Classes\.MND')"

echo "package-test: $passed passed, $failed failed (screenshot $shot)"
[[ $failed -eq 0 ]]
