#!/usr/bin/env bash
# The Windows library (`make cross`) under Wine: its test suites, then the tool against the native
# one (from `make test`): `info` prints the same for every example, and decode/encode round trips
# give files of the same format and length (decoded PCM within one step of the native decoding).
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${NATIVE_BUILD:-build}
win=${WINDOWS_BUILD:-build-win32}
tool_dir="$PWD/$win/tools"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d)
work=$(mktemp -d)
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX" "$work"' EXIT
timeout 120 wineboot -i >/dev/null 2>&1
start=$SECONDS

echo "== Windows test suites of the library under Wine"
# A test program now and then crashes under Wine after its test has passed, while the process
# ends; a crashed run is repeated (at most twice) so that only a failure that repeats fails.
ctest --test-dir "$win/tests/ccxx" -j "$(nproc)" --output-on-failure --timeout 120 --repeat until-pass:3
ctest --test-dir "$win/tests/sonorel" -j "$(nproc)" --output-on-failure --timeout 120 --repeat until-pass:3

# The tool finds sonorel.dll and the codec DLLs through the emulator's search path. Absolute paths
# go in Windows form (drive Z: is the root folder): the tool reads "/x" as a Windows-style option.
wintool() {
  local args=() a
  for a in "$@"; do
    if [[ $a == /* ]]; then a="Z:${a//\//\\}"; fi
    args+=("$a")
  done
  WINE_RUN_DLL_DIRS="$PWD/$win/sonorel:$PWD/$win/windows-codecs/prefix/bin" \
    scripts/wine-run.sh "$tool_dir/sonorel.exe" "${args[@]}"
}
nattool() { "$native/tools/sonorel" "$@"; }

echo "== sonorel info: Windows and native output"
for f in examples/*.wav; do
  for form in "" --json; do
    nattool info $form "$f" > "$work/native.txt"
    # Windows writes text with CR LF line ends: one CR before each LF is the console's, not the file's.
    wintool info $form "$f" | sed 's/\r$//' > "$work/windows.txt"
    if ! diff -u "$work/native.txt" "$work/windows.txt"; then
      echo "sonorel info $form $f differs between the builds" >&2
      exit 1
    fi
  done
  echo "  $f: same"
done

echo "== encode and decode round trips"
for f in examples/*.wav; do
  name=$(basename "$f" .wav)
  nattool decode -q "$f" "$work/$name.pcm.native.wav"
  wintool decode -q "$f" "$work/$name.pcm.windows.wav"
  echo "  $name decode (pcm)"
  python3 .ci/compare_wav.py pcm "$work/$name.pcm.native.wav" "$work/$name.pcm.windows.wav"
  for codec in mp2 mp3; do
    # An input the encoders cannot take (a sample rate MPEG-1 lacks) must be refused by both alike.
    native_status=0 windows_status=0
    nattool encode -q --codec "$codec" "$f" "$work/$name.$codec.native.wav" 2>/dev/null ||
      native_status=$?
    wintool encode -q --codec "$codec" "$f" "$work/$name.$codec.windows.wav" 2>/dev/null ||
      windows_status=$?
    if [ "$native_status" -ne 0 ] || [ "$windows_status" -ne 0 ]; then
      echo "  $name encode $codec: refused (exit $native_status native, $windows_status Windows)"
      [ "$native_status" -eq "$windows_status" ] || exit 1
      continue
    fi
    echo "  $name encode $codec"
    python3 .ci/compare_wav.py format "$work/$name.$codec.native.wav" "$work/$name.$codec.windows.wav"
    # TwoLAME's psychoacoustic model calls the C library's log10/pow/exp, whose last bits differ
    # between glibc and msvcrt, so a frame may get another bit allocation: the bytes are reported,
    # not required.
    if [ "$codec" = mp2 ]; then
      python3 .ci/compare_wav.py exact "$work/$name.$codec.native.wav" \
        "$work/$name.$codec.windows.wav" >/dev/null 2>&1 && echo "    byte for byte identical" ||
        echo "    NOTE: same format and length, some frames coded differently"
    fi
    # Both builds decode the same (native) MPEG file.
    nattool decode -q "$work/$name.$codec.native.wav" "$work/$name.$codec.decoded.native.wav"
    wintool decode -q "$work/$name.$codec.native.wav" "$work/$name.$codec.decoded.windows.wav"
    echo "  $name decode $codec (pcm)"
    python3 .ci/compare_wav.py pcm "$work/$name.$codec.decoded.native.wav" \
      "$work/$name.$codec.decoded.windows.wav"
  done
done
echo "== Wine checks passed in $((SECONDS - start)) s"
