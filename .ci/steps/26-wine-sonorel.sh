#!/usr/bin/env bash
# The Windows library (`make cross`) under Wine: its test suites, then the tool against the native
# one (from `make test`): `info` prints the same for every example, and decode/encode round trips
# give files of the same format and length (MP2 byte for byte, decoded PCM within one step).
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
ctest --test-dir "$win/tests/ccxx" -j "$(nproc)" --output-on-failure --timeout 120
ctest --test-dir "$win/tests/sonorel" -j "$(nproc)" --output-on-failure --timeout 120

# The tool finds sonorel.dll and the codec DLLs through the emulator's search path.
wintool() { WINE_RUN_DLL_DIRS="$PWD/$win/sonorel:$PWD/$win/windows-codecs/prefix/bin" \
  scripts/wine-run.sh "$tool_dir/sonorel.exe" "$@"; }
nattool() { "$native/tools/sonorel" "$@"; }

echo "== sonorel info: Windows and native output"
for f in examples/*.wav; do
  for form in "" --json; do
    nattool info $form "$f" > "$work/native.txt"
    wintool info $form "$f" | tr -d '\r' > "$work/windows.txt"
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
  for codec in mp2 mp3; do
    nattool encode -q --codec "$codec" "$f" "$work/$name.$codec.native.wav"
    wintool encode -q --codec "$codec" "$f" "$work/$name.$codec.windows.wav"
    mode=format
    [ "$codec" = mp2 ] && mode=exact
    echo "  $name encode $codec ($mode)"
    python3 .ci/compare_wav.py "$mode" "$work/$name.$codec.native.wav" "$work/$name.$codec.windows.wav"
    # Both builds decode the same (native) MPEG file.
    nattool decode -q "$work/$name.$codec.native.wav" "$work/$name.$codec.decoded.native.wav"
    wintool decode -q "$work/$name.$codec.native.wav" "$work/$name.$codec.decoded.windows.wav"
    echo "  $name decode $codec (pcm)"
    python3 .ci/compare_wav.py pcm "$work/$name.$codec.decoded.native.wav" \
      "$work/$name.$codec.decoded.windows.wav"
  done
done
echo "== Wine checks passed in $((SECONDS - start)) s"
