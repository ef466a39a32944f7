#!/usr/bin/env bash
# A library sees its own headers and those below it, and nothing above: its own header
# compiles with its include folders, the header of the library above does not even resolve.
# Usage: arrows.sh COMPILER OWN_HEADER HEADER_ABOVE INCLUDE_DIR...
set -u
compiler=$1 own=$2 above=$3
shift 3
flags=(-std=c++20 -fsyntax-only -x c++)
for dir in "$@"; do flags+=("-I$dir"); done
if ! out=$(printf '#include "%s"\n' "$own" | "$compiler" "${flags[@]}" - 2>&1); then
    echo "arrows: $own does not compile with its own folders:"; echo "$out"; exit 1
fi
if out=$(printf '#include "%s"\n' "$above" | "$compiler" "${flags[@]}" - 2>&1); then
    echo "arrows: $above is reachable from below"; exit 1
fi
if ! grep -q "$above: No such file" <<<"$out"; then
    echo "arrows: $above failed for another reason:"; echo "$out"; exit 1
fi
echo "arrows: passed"
