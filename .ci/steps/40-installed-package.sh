#!/usr/bin/env bash
# The library as an application gets it: libsonorel alone (no tool, no tests) is built and
# installed into a temporary prefix, then examples/consumer is built against the installed tree
# with find_package(Sonorel) and with pkg-config, and both programs are run.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

echo "== library alone: build and install"
cmake -S . -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSONOREL_TOOLS=OFF -DSONOREL_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build "$work/build" -j "$(nproc)"
cmake --install "$work/build"

lib=$(find "$prefix" -name 'libsonorel.so' | head -n 1)
config=$(find "$prefix" -name 'SonorelConfig.cmake' | head -n 1)
pc=$(find "$prefix" -name 'sonorel.pc' | head -n 1)
for f in "$lib" "$config" "$pc" "$prefix/include/sonorel/export.h" \
  "$prefix/include/sonorel/riff/riff_audio_file.h" "$prefix/include/ccxx/export.h"; do
  if [ -z "$f" ] || [ ! -f "$f" ]; then
    echo "missing from the installed tree: ${f:-a library file}"
    exit 1
  fi
done
if [ -e "$prefix/bin/sonorel" ]; then
  echo "the tool was installed although SONOREL_TOOLS=OFF"
  exit 1
fi
# Hidden by default: what carries no export mark, such as ccxx's internal log helper, is not part
# of the library's dynamic symbol table.
nm -DC --defined-only "$lib" >"$work/symbols.txt"
if grep -F 'ccxx::updateLogLowestEnabled' "$work/symbols.txt"; then
  echo "libsonorel exports symbols that carry no export mark (above)"
  exit 1
fi
if ! grep -qF 'sonorel::RIFFAudioFile::readChunk()' "$work/symbols.txt"; then
  echo "libsonorel does not export its public classes"
  exit 1
fi

wavs=(examples/*.wav)
check_run() {
  local program=$1
  "$program" "${wavs[@]}" | tee "$work/out.txt"
  grep -q 'weather_promo.wav: encoding 2, 2 channels, 8000 Hz, 16 bits' "$work/out.txt"
  # A library exception reaches the program as its own type.
  if "$program" README.md 2>"$work/err.txt"; then
    echo "the consumer read README.md as a WAV file"
    exit 1
  fi
  cat "$work/err.txt"
  [ -s "$work/err.txt" ]
}

echo "== consumer: find_package(Sonorel)"
cmake -S examples/consumer -B "$work/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$work/consumer-cmake"
check_run "$work/consumer-cmake/sonorel_consumer"

echo "== consumer: pkg-config"
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
# shellcheck disable=SC2046  # the flags are words
c++ -std=c++17 -Wall -Wextra -o "$work/consumer-pkg-config" examples/consumer/*.cpp \
  $(pkg-config --cflags --libs sonorel)
LD_LIBRARY_PATH="$(pkg-config --variable=libdir sonorel)" check_run "$work/consumer-pkg-config"
echo "installed package: usable through CMake and pkg-config"
