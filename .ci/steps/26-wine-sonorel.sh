#!/usr/bin/env bash
# The Windows library (`make cross`) under Wine: its test suites, then the tool against the native
# one (from `make test`): `info` prints the same for every example, and decode/encode round trips
# give files of the same format and length (decoded PCM within one step of the native decoding).
# MP2 encodes are byte for byte the native ones, for the examples and for generated signals.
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

echo "== maths functions of the MP2 encoder DLL against the C library"
# TwoLAME's DLL links the C library's own maths functions (scripts/windows-maths), not the C
# runtime's: it imports none of them, and they give the native results bit for bit, in the variant
# the processor selects and in the SSE2 variant (natively: the C library with FMA and AVX off).
codecs="$win/windows-codecs"
maths_imports=$(i686-w64-mingw32-objdump -p "$codecs/prefix/bin/libtwolame-0.dll" |
  awk '/DLL Name:/ { dll = $3 } dll == "msvcrt.dll" && NF == 3 { print $3 }' |
  grep -xE 'exp|log|log10|pow|sin|cos|sincos|atan|atan2' || true)
if [ -n "$maths_imports" ]; then
  echo "libtwolame-0.dll takes maths functions from msvcrt: $maths_imports" >&2
  exit 1
fi
i686-w64-mingw32-nm "$codecs/prefix/bin/libtwolame-0.dll" | grep ' T _glibc_pow_fma$' >/dev/null
windows_cc=(i686-w64-mingw32-gcc-posix -O2 -msse2 -mfpmath=sse -fno-builtin)
gcc -O2 -fno-builtin .ci/maths_values.c -o "$work/maths_values" -lm
gcc -O2 -fno-builtin -DSSE2_VARIANT .ci/maths_values.c -o "$work/maths_values_sse2" -lm
"${windows_cc[@]}" .ci/maths_values.c -o "$work/maths_values.exe" "$codecs/src/maths/libglibc-maths.a"
"${windows_cc[@]}" -DSSE2_VARIANT .ci/maths_values.c -o "$work/maths_values_sse2.exe" \
  "$codecs/src/maths/libglibc-maths.a"
"$work/maths_values" > "$work/maths.native.txt"
wine "$work/maths_values.exe" | sed 's/\r$//' > "$work/maths.windows.txt"
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX,-FMA4 "$work/maths_values_sse2" \
  > "$work/maths_sse2.native.txt"
wine "$work/maths_values_sse2.exe" | sed 's/\r$//' > "$work/maths_sse2.windows.txt"
for run in maths maths_sse2; do
  if ! cmp -s "$work/$run.native.txt" "$work/$run.windows.txt"; then
    echo "$run: $(diff "$work/$run.native.txt" "$work/$run.windows.txt" | grep -c '^<') of" \
      "$(wc -l < "$work/$run.native.txt") lines differ between the C library and the DLLs' maths" >&2
    exit 1
  fi
done
echo "  $(wc -l < "$work/maths.native.txt") arguments, both variants: same bits"

echo "== Windows test suites of the library under Wine"
# A test program now and then crashes under Wine after its test has passed, while the process
# ends; a crashed run is repeated (at most twice) so that only a failure that repeats fails. The
# process is ended by a host signal (ctest: SegFault), not by a Windows exception, about once in
# several hundred test processes run four at a time, and not in hundreds of runs of the same test
# one after another: that points at the emulator's process teardown under load, not yet proven.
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

# Encodes SOURCE with both builds into NAME.CODEC.native.wav and NAME.CODEC.windows.wav, of the
# same format and length. An input the encoders cannot take (a sample rate MPEG-1 lacks) must be
# refused by both alike; refused is then 1.
encode_both() {
  local source=$1 name=$2 codec=$3 native_status=0 windows_status=0
  refused=0
  nattool encode -q --codec "$codec" "$source" "$work/$name.$codec.native.wav" 2>/dev/null ||
    native_status=$?
  wintool encode -q --codec "$codec" "$source" "$work/$name.$codec.windows.wav" 2>/dev/null ||
    windows_status=$?
  if [ "$native_status" -ne 0 ] || [ "$windows_status" -ne 0 ]; then
    echo "  $name encode $codec: refused (exit $native_status native, $windows_status Windows)"
    [ "$native_status" -eq "$windows_status" ] || exit 1
    refused=1
    return 0
  fi
  echo "  $name encode $codec"
  python3 .ci/compare_wav.py format "$work/$name.$codec.native.wav" "$work/$name.$codec.windows.wav"
}
same_bytes() {
  python3 .ci/compare_wav.py exact "$work/$1.native.wav" "$work/$1.windows.wav" >/dev/null 2>&1
}

echo "== encode and decode round trips"
python3 .ci/make_signals.py "$work/signals" >/dev/null
for f in examples/*.wav "$work"/signals/*.wav; do
  name=$(basename "$f" .wav)
  nattool decode -q "$f" "$work/$name.pcm.native.wav"
  wintool decode -q "$f" "$work/$name.pcm.windows.wav"
  echo "  $name decode (pcm)"
  python3 .ci/compare_wav.py pcm "$work/$name.pcm.native.wav" "$work/$name.pcm.windows.wav"
  # The encoders see the same samples when the source is PCM or both builds decoded it alike.
  same_input=0
  if [ "$(python3 .ci/compare_wav.py tag "$f")" = 1 ] || same_bytes "$name.pcm"; then same_input=1; fi
  for codec in mp2 mp3; do
    encode_both "$f" "$name" "$codec"
    [ "$refused" -eq 0 ] || continue
    # TwoLAME computes with the Linux C library's maths functions in both builds, so its bytes
    # must be the same for the same samples. LAME's are reported, not required.
    if [ "$codec" = mp2 ] && [ "$same_input" = 1 ]; then
      python3 .ci/compare_wav.py exact "$work/$name.$codec.native.wav" "$work/$name.$codec.windows.wav"
      echo "    byte for byte identical"
    elif same_bytes "$name.$codec"; then
      echo "    byte for byte identical"
    else
      echo "    NOTE: same format and length, some frames coded differently"
    fi
    # Both builds decode the same (native) MPEG file.
    nattool decode -q "$work/$name.$codec.native.wav" "$work/$name.$codec.decoded.native.wav"
    wintool decode -q "$work/$name.$codec.native.wav" "$work/$name.$codec.decoded.windows.wav"
    echo "  $name decode $codec (pcm)"
    python3 .ci/compare_wav.py pcm "$work/$name.$codec.decoded.native.wav" \
      "$work/$name.$codec.decoded.windows.wav"
  done
  # An MPEG source reaches the encoder through mpg123, which picks its synthesis by processor (AVX
  # in the native build, SSE in the 32-bit one) and so may round a sample the other way: then the
  # encoder is held to the same bytes on the native decoding, which both builds encode.
  if [ "$same_input" = 0 ]; then
    encode_both "$work/$name.pcm.native.wav" "$name.native-decoding" mp2
    if [ "$refused" -eq 0 ]; then
      python3 .ci/compare_wav.py exact "$work/$name.native-decoding.mp2.native.wav" \
        "$work/$name.native-decoding.mp2.windows.wav"
      echo "    byte for byte identical"
    fi
  fi
done
echo "== Wine checks passed in $((SECONDS - start)) s"
