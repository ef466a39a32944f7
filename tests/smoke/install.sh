#!/usr/bin/env bash
# Installs the build into a scratch root and checks that a desktop would list the program: the
# binary, a valid desktop entry with its Japanese name and comment, and the icons; and that the
# installed program works: its command line, and its window's module found where it was put.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
fail=0
for f in usr/bin/ridgemap usr/share/applications/ridgemap.desktop \
         usr/share/icons/hicolor/32x32/apps/ridgemap.xpm \
         usr/share/icons/hicolor/16x16/apps/ridgemap.xpm; do
    [[ -s "$root/$f" ]] || { echo "install: $f is missing"; fail=1; }
done
entry="$root/usr/share/applications/ridgemap.desktop"
for key in 'Name\[ja\]=みねあるきデータ作成支援ツール' 'Comment\[ja\]=.+' 'Exec=ridgemap' \
           'Icon=ridgemap' 'Type=Application'; do
    grep -Eq "^$key\$" "$entry" || { echo "install: desktop entry lacks $key"; fail=1; }
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail=1
fi
[[ -x "$root/usr/bin/ridgemap" ]] || { echo "install: ridgemap is not executable"; fail=1; }
installed=$root/usr/bin/ridgemap
out=$("$installed" locate --scale 25000 --corner 35.4500,136.3730 --sides 370,370,452,452 \
      --left 226 --bottom 185 2>&1) || true
[[ "$out" == "35.4730 136.4115" ]] || { echo "install: the installed locate says: $out"; fail=1; }
# Only the window's module can tell there is no display, so this line shows it was loaded.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$installed" 2>&1) || true
[[ "$out" == "ridgemap: no display to open the window on"* ]] || {
    echo "install: the installed window does not start: $out"; fail=1; }
[[ $fail -eq 0 ]] && echo "install: passed"
exit $fail
