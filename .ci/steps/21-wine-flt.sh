#!/usr/bin/env bash
# ondrel_flt on Windows: cross-build the filter DLL and its host simulator, check that the DLL
# exports exactly the 17 names of its .def file, undecorated, and depends on no runtime DLL, then
# run the simulator's open/save round trip against the real DLL under Wine (CTest label "wine").
# The build and the export check must pass. Wine is a bonus: when it cannot be installed or
# started, the step says so and passes (the native tests are the gate).
set -uo pipefail
cd "$(dirname "$0")/../.."
export DEBIAN_FRONTEND=noninteractive
BUILD=build-flt-win32
OBJDUMP=i686-w64-mingw32-objdump
DLL="$BUILD/audition-plugin/ondrel_flt.dll"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

configure() {
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DSONOREL_TESTS=OFF -DSONOREL_TOOLS=OFF -DSONOREL_LIBRARY=OFF "$@"
}

echo "== ondrel_flt: Windows cross build"
configure -DFLT_WINE_TESTS=OFF || exit 1
cmake --build "$BUILD" --target ondrel_flt flt-host || exit 1

echo "== ondrel_flt: export table"
"$OBJDUMP" -p "$DLL" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
cmake -DOBJDUMP="$OBJDUMP" -DDLL="$DLL" -DDEF=audition-plugin/ondrel_flt.def \
  -P audition-plugin/check_exports.cmake || exit 1
# Only system DLLs: libgcc and libstdc++ are linked in.
if "$OBJDUMP" -p "$DLL" | grep -i "DLL Name" | grep -iv -E "kernel32|msvcrt|user32|advapi32|api-ms-win" ; then
  echo "ondrel_flt.dll depends on a runtime DLL"
  exit 1
fi

if ! command -v wine >/dev/null 2>&1; then
  echo "== ondrel_flt: installing Wine"
  if ! timeout 240 bash -c "$SUDO dpkg --add-architecture i386 && $SUDO apt-get update -qq &&
       $SUDO apt-get install -y -qq wine wine32:i386"; then
    echo "NOTE: Wine could not be installed; the Wine round trip of ondrel_flt is skipped."
    exit 0
  fi
fi

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$WINEPREFIX"' EXIT
echo "== ondrel_flt: starting Wine"
if ! timeout 90 wineboot -i >/dev/null 2>&1; then
  echo "NOTE: Wine failed to start; the Wine round trip of ondrel_flt is skipped."
  exit 0
fi

echo "== ondrel_flt: round trip under Wine"
configure -DFLT_WINE_TESTS=ON || exit 1
cmake --build "$BUILD" --target ondrel_flt flt-host || exit 1
timeout 240 ctest --test-dir "$BUILD/audition-plugin" -L wine --output-on-failure --timeout 100
