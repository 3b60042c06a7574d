#!/usr/bin/env bash
# Prints the peak resident memory of `sonorel info`, `sonorel info --json` and `sonorel decode` on
# files made to make a careless reader grow with the file: a 16 MiB RIFF header followed by zero
# bytes, a sparse 5 GiB file whose RIFF and data lengths wrapped around 2^32, 10,000 LIST chunks
# each inside the one before, and a sparse 3 GiB unknown chunk. Memory must follow the metadata,
# not the file: anything over 64 MiB is flagged, and then the script exits 1. A command may fail
# on these files (the table shows its exit status); it must not grow.
# Usage: bench/peak_rss.sh BUILD_DIR   (needs GNU time as /usr/bin/time, python3 and truncate;
# writes the files and decode's outputs, several GiB, into a folder under $TMPDIR)
set -euo pipefail
BUILD=${1:?usage: bench/peak_rss.sh BUILD_DIR}
SONOREL="$BUILD/tools/sonorel"
LIMIT_MIB=64
[ -x "$SONOREL" ] || { echo "build the tool first: $SONOREL is missing" >&2; exit 2; }
for tool in /usr/bin/time python3 truncate; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup-debian.sh installs it)" >&2; exit 2; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/sonorel_peak_rss.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

# The headers are written; the rest of each file is a hole that reads as zero bytes.
python3 - "$WORK" <<'PY'
import struct, sys
work = sys.argv[1]
GIB = 1 << 30
WRAP = 1 << 32

def le32(n):
    return struct.pack('<I', n % WRAP)

# 16-bit stereo 44.1 kHz PCM.
fmt = b'fmt ' + le32(16) + struct.pack('<HHIIHH', 1, 2, 44100, 176400, 4, 16)

with open(f'{work}/zeros_16MiB.wav', 'wb') as f:
    f.write(b'RIFF' + le32(16 * 1024 * 1024 - 8) + b'WAVE')

size = 5 * GIB
with open(f'{work}/wrapped_5GiB.wav', 'wb') as f:
    f.write(b'RIFF' + le32(size - 8) + b'WAVE' + fmt + b'data' + le32(size - 12 - len(fmt) - 8))

depth = 10000
lists = b''.join(b'LIST' + le32(4 + 12 * (depth - 1 - i)) + b'INFO' for i in range(depth))
body = b'WAVE' + fmt + lists + b'data' + le32(4) + bytes(4)
with open(f'{work}/nested_10000.wav', 'wb') as f:
    f.write(b'RIFF' + le32(len(body)) + body)

junk = 3 * GIB
body_length = 4 + len(fmt) + 8 + junk + 8 + 4
with open(f'{work}/junk_3GiB.wav', 'wb') as f:
    f.write(b'RIFF' + le32(body_length) + b'WAVE' + fmt + b'junk' + le32(junk))
    f.seek(12 + len(fmt) + 8 + junk)
    f.write(b'data' + le32(4) + bytes(4))
PY
truncate -s 16M "$WORK/zeros_16MiB.wav"
truncate -s 5G "$WORK/wrapped_5GiB.wav"

# Runs one command under GNU time; prints a row of the table and returns 1 when over the limit.
measure() {
  local file=$1 label=$2
  shift 2
  local status=0
  /usr/bin/time -f '%M' -o "$WORK/rss" "$@" >/dev/null 2>"$WORK/err" || status=$?
  local kib
  kib=$(tail -n 1 "$WORK/rss")
  local mib
  mib=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
  local flag=""
  local over=0
  if awk -v k="$kib" -v l="$LIMIT_MIB" 'BEGIN { exit !(k > l * 1024) }'; then
    flag="  OVER ${LIMIT_MIB} MiB"
    over=1
  fi
  printf '%-20s %-12s %5s %10s%s\n' "$file" "$label" "$status" "$mib" "$flag"
  if [ "$status" -ne 0 ]; then
    printf '%-20s %-12s       %s\n' "" "" "$(head -n 1 "$WORK/err" | sed "s|$WORK/||g" | cut -c 1-120)"
  fi
  rm -f "$WORK/out.wav"
  return "$over"
}

echo "Peak RSS of sonorel in MiB (limit $LIMIT_MIB MiB)"
printf '%-20s %-12s %5s %10s\n' "file" "command" "exit" "peak MiB"
over=0
for name in zeros_16MiB wrapped_5GiB nested_10000 junk_3GiB; do
  file="$WORK/$name.wav"
  measure "$name" "info" "$SONOREL" info "$file" || over=1
  measure "$name" "info --json" "$SONOREL" info --json "$file" || over=1
  measure "$name" "decode" "$SONOREL" decode -q "$file" "$WORK/out.wav" || over=1
done
exit "$over"
