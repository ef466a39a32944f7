#!/usr/bin/env bash
# Every C++ source of the project against .clang-format: names each file that differs.
# Usage: format.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
cd "$2"
differ=()
while IFS= read -r -d '' f; do
    "$clang_format" --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done < <(find core data session ui app tests bench fuzz scripts -type f \
              \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0 | sort -z)
if [[ ${#differ[@]} -gt 0 ]]; then
    echo "format: these files differ from .clang-format (clang-format -i FILE...):"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "format: passed"
