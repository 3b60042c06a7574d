#!/usr/bin/env bash
# Builds the ccxx tests as a 32-bit Windows program and, where Wine is installed, runs them and
# the Windows self-check from the cross build (`make cross`).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-win32-ccxx-tests
cmake -S tests/ccxx/win32 -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target ccxx_tests
if ! command -v wine >/dev/null 2>&1; then
  echo "wine not installed: Windows ccxx tests built, not run"
  exit 0
fi
export WINEDEBUG=-all
wine "$build/ccxx_tests.exe" --gtest_brief=1
if [ -f build-win32/ccxx/ccxx-selfcheck.exe ]; then
  wine build-win32/ccxx/ccxx-selfcheck.exe
fi
