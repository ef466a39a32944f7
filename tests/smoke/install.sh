#!/usr/bin/env bash
# Installs the build into a scratch root and checks that a desktop would list the program: the
# binary, a valid desktop entry with its Japanese name and comment, and the icons.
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
[[ $fail -eq 0 ]] && echo "install: passed"
exit $fail
