#!/usr/bin/env bash
# Builds every library and test with ASan and UBSan and runs the whole suite; any report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DRIDGEMAP_WERROR=ON \
      -DRIDGEMAP_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "$(nproc)"
# No strict_string_checks: libxkbcommon-x11 hands strndup a buffer that is not NUL-ended, legally.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build" && ctest --output-on-failure -j "$(nproc)"
