#!/usr/bin/env bash
# ondrel_amio on Windows: cross-build the plug-in DLL and its host simulator,
# check that the DLL exports exactly AmioInterface, then run the simulator's
# import/export round trip against the real DLL under Wine (CTest label "wine").
# The build and the export check must pass. Wine is a bonus: when it cannot be
# installed or started, the step says so and passes (the native tests are the gate).
set -uo pipefail
cd "$(dirname "$0")/../.."
export DEBIAN_FRONTEND=noninteractive
BUILD=build-amio-win32
OBJDUMP=i686-w64-mingw32-objdump
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

configure() {
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DSONOREL_TESTS=OFF -DSONOREL_TOOLS=OFF -DSONOREL_LIBRARY=OFF "$@"
}

echo "== ondrel_amio: Windows cross build"
configure -DAMIO_WINE_TESTS=OFF || exit 1
cmake --build "$BUILD" --target ondrel_amio amio-host || exit 1

echo "== ondrel_amio: export table"
"$OBJDUMP" -p "$BUILD/audition60-plugin/ondrel_amio.dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
cmake -DOBJDUMP="$OBJDUMP" -DDLL="$BUILD/audition60-plugin/ondrel_amio.dll" \
  -P audition60-plugin/check_exports.cmake || exit 1

if ! command -v wine >/dev/null 2>&1 || ! command -v xvfb-run >/dev/null 2>&1; then
  echo "== ondrel_amio: installing Wine"
  if ! timeout 240 bash -c "$SUDO dpkg --add-architecture i386 && $SUDO apt-get update -qq &&
       $SUDO apt-get install -y -qq wine wine32:i386 xvfb"; then
    echo "NOTE: Wine could not be installed; the Wine round trip of ondrel_amio is skipped."
    exit 0
  fi
fi

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$WINEPREFIX"' EXIT
echo "== ondrel_amio: starting Wine"
if ! timeout 90 wineboot -i >/dev/null 2>&1; then
  echo "NOTE: Wine failed to start; the Wine round trip of ondrel_amio is skipped."
  exit 0
fi

echo "== ondrel_amio: round trip under Wine"
configure -DAMIO_WINE_TESTS=ON || exit 1
cmake --build "$BUILD" --target ondrel_amio amio-host || exit 1
timeout 240 ctest --test-dir "$BUILD/audition60-plugin" -L wine --output-on-failure --timeout 100
