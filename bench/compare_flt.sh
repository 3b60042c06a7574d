#!/usr/bin/env bash
# Opening a file through the filter plug-in as the editor does (flt-host open: recognise, open,
# special data, every sample in 16 KiB transfers, close) against a peer reading every sample of
# the same file (sox to its null output). Runs alternate between the two sides; prints the
# median wall time of each and their ratio.
# Usage: bench/compare_flt.sh [build dir] [runs] [MiB of audio]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-9}
MIB=${3:-64}
HOST="$BUILD/audition-plugin/flt-host"
[ -x "$HOST" ] || { echo "build flt-host first (cmake --build $BUILD --target flt-host)" >&2; exit 1; }
command -v sox >/dev/null || { echo "missing: sox" >&2; exit 1; }
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
python3 - "$DIR/bench.wav" "$MIB" <<'PY'
import struct, sys
path, mib = sys.argv[1], int(sys.argv[2])
data = bytes(range(256)) * (mib * 4096)
fmt = struct.pack("<HHIIHH", 1, 2, 44100, 176400, 4, 16)
scot = b"\0" * 424
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"scot" + struct.pack("<I", 424) + scot
body += b"data" + struct.pack("<I", len(data)) + data
with open(path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
cat "$DIR/bench.wav" > /dev/null  # page-cached for both sides
python3 - "$HOST" "$DIR/bench.wav" "$RUNS" "$MIB" <<'PY'
import statistics, subprocess, sys, time
host, wav, runs, mib = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
sides = {"flt-host open": [host, "open", wav], "sox -> null": ["sox", wav, "-t", "null", "-"]}
times = {name: [] for name in sides}
for _ in range(runs):
    for name, cmd in sides.items():
        start = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[name].append(time.perf_counter() - start)
print(f"Reading every sample of a {mib} MiB 16-bit stereo WAV, median of {runs} alternating runs")
med = {name: statistics.median(t) for name, t in times.items()}
for name, m in med.items():
    print(f"  {name:14s} {m * 1000:8.1f} ms  ({int(mib) / m:7.1f} MiB/s)")
print(f"  ratio sox/flt-host {med['sox -> null'] / med['flt-host open']:5.2f}  (above 1: the plug-in is faster)")
PY
