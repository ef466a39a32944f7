#!/usr/bin/env bash
# Makes the Windows package from a cross-built tree: BUILD/ridgemap-VERSION-windows-x64.zip (the
# program in a folder of its own, to unpack anywhere) and BUILD/ridgemap-VERSION-windows-x64-setup.exe
# (the same files installed under Program Files, with a Start-menu entry, an uninstaller and the
# data files opening in RIDGEMAP). Everything stripped; every DLL a file needs is either in the
# package or one of Windows' own, or the package is not made.
#
# Usage: scripts/windows/package.sh BUILD   (a tree configured by make windows or ci.sh)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=$(cd "${1:?usage: $0 BUILD}" && pwd)
prefix=$(sed -n 's/^RIDGEMAP_WINDOWS_PREFIX:PATH=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -d $prefix && -n $version ]] || { echo "package: $build is no Windows build tree" >&2; exit 1; }
name="ridgemap-$version-windows-x64"
stage="$build/package/$name"
translations=/usr/share/qt6/translations  # Debian's qt6-translations-l10n
strip="$win_triple-strip"
objdump="$win_triple-objdump"

rm -rf "$build/package"
mkdir -p "$stage"/{platforms,styles,imageformats,translations}

# The program, and the window's module beside it, where it looks for it.
cp "$build/app/ridgemap.exe" "$build/app/ridgemap-window.dll" "$stage/"
# Qt as the window uses it; its plugins in the folders Qt looks in beside the program: the
# Windows platform, and offscreen, which lets the package's own window be tried without a display.
cp "$prefix"/bin/Qt6{Core,Gui,Widgets}.dll "$prefix"/bin/{libstdc++-6,libgcc_s_seh-1,libwinpthread-1}.dll \
    "$stage/"
cp "$prefix"/plugins/platforms/{qwindows,qoffscreen}.dll "$stage/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$prefix"/plugins/imageformats/{qjpeg,qtiff}.dll "$stage/imageformats/"
# Qt's own texts in Japanese (はい, キャンセル, its file dialog), found through qt.conf.
cp "$translations/qtbase_ja.qm" "$stage/translations/"
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"
# PROJ's database, which the program finds beside itself.
cp "$prefix/share/proj/proj.db" "$stage/"
# For Notepad: UTF-8 with a byte-order mark and CR LF, which every Notepad reads as UTF-8 (a
# file without the mark is read as the ANSI code page by Notepad before Windows 10 1903).
{
    printf '\xEF\xBB\xBF'
    sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$win_here/readme-ja.txt"
} >"$stage/読んでください.txt"

find "$stage" -name '*.exe' -exec "$strip" --strip-all {} +
find "$stage" -name '*.dll' -exec "$strip" --strip-unneeded {} +

# Every DLL each file imports is in the package or is Windows' own.
windows_dlls=" $(echo advapi32 authz bcrypt comctl32 comdlg32 crypt32 d3d11 d3d9 dwmapi dwrite dxgi \
    gdi32 imm32 kernel32 mpr msvcrt netapi32 ntdll ole32 oleaut32 setupapi shcore shell32 shlwapi \
    user32 userenv uxtheme version winmm winspool ws2_32 wtsapi32) "
missing=0
while IFS= read -r -d '' file; do
    while read -r dll; do
        lower=${dll,,}
        [[ -e $stage/$dll || -e $stage/$lower || $windows_dlls == *" ${lower%.dll} "* ||
            $lower == api-ms-win-* ]] && continue
        echo "package: ${file#"$stage"/} needs $dll, which is neither in the package nor Windows'" >&2
        missing=1
    done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$stage" \( -name '*.exe' -o -name '*.dll' \) -print0)
[[ $missing -eq 0 ]] || exit 1

zip="$build/$name.zip"
rm -f "$zip"
(cd "$build/package" && cmake -E tar cf "$zip" --format=zip "$name")

# The installer removes what it installed, file by file, and folders only once they are empty.
filelist="$build/package/files.nsh"
(
    cd "$stage"
    find . -type f | sed 's|^\./||' | sort | sed 's|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sed 's|^\./||' | sort -r | sed 's|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
) >"$filelist"
setup="$build/$name-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DICON="$build/app/ridgemap.ico" \
    -DFILELIST="$filelist" -DOUT="$setup" "$win_here/installer.nsi"

echo "package: $zip ($(du -h "$zip" | cut -f1))"
echo "package: $setup ($(du -h "$setup" | cut -f1))"
