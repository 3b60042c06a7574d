#!/usr/bin/env bash
# Times `sonorel loudness` against ffmpeg's ebur128 filter (true peak on; both measure integrated
# loudness, loudness range and true peak with the BS.1770 filters) on 10 minutes of generated
# stereo 16-bit PCM at 48 kHz, the two sides interleaved run by run, and prints the medians of
# wall-clock and CPU time with ratio = ffmpeg / sonorel, and both sides' values.
# Usage: bench/compare_loudness.sh [build dir with the tool] [runs]
set -euo pipefail

BUILD=${1:-build}
RUNS=${2:-7}
TOOL="$BUILD/tools/sonorel"
for need in ffmpeg sox python3; do
  command -v "$need" >/dev/null || { echo "missing: $need" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing: /usr/bin/time" >&2; exit 1; }
[ -x "$TOOL" ] || { echo "build the tool first (make build)" >&2; exit 1; }
TOOL=$(realpath "$TOOL")

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# Programme-like material: pink noise whose level moves, so that gating and the range matter.
sox -q -n -r 48000 -c 2 -b 16 prog.wav synth 600 pinknoise tremolo 0.05 60 vol 0.4

declare -A command=(
  [ours]="'$TOOL' loudness prog.wav"
  [theirs]="ffmpeg -nostdin -hide_banner -nostats -i prog.wav -af ebur128=peak=true -f null - 2>&1"
)
sh -c "${command[ours]}" > ours.txt
sh -c "${command[theirs]}" > theirs.txt
: > times.txt
for run in $(seq 1 "$RUNS"); do
  # Alternate which side goes first, so that neither always meets a warmer cache.
  if [ $((run % 2)) -eq 1 ]; then order="ours theirs"; else order="theirs ours"; fi
  for side in $order; do
    /usr/bin/time -f "$side %e %U %S" -a -o times.txt sh -c "${command[$side]}" >/dev/null
  done
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - <<'PY'
import re, statistics
wall, cpu = {"ours": [], "theirs": []}, {"ours": [], "theirs": []}
for line in open("times.txt"):
    side, e, u, s = line.split()
    wall[side].append(float(e)); cpu[side].append(float(u) + float(s))
m = {k: statistics.median(v) for k, v in wall.items()}
c = {k: statistics.median(v) for k, v in cpu.items()}
print(f"runs: {len(wall['ours'])} each, interleaved; 10 min stereo 16-bit 48 kHz")
print(f"{'':<18} {'wall median':>11} {'cpu median':>10}")
print(f"{'sonorel loudness':<18} {m['ours']:10.3f}s {c['ours']:9.3f}s")
print(f"{'ffmpeg ebur128':<18} {m['theirs']:10.3f}s {c['theirs']:9.3f}s")
print(f"ratio ffmpeg / sonorel: wall {m['theirs'] / m['ours']:.3f}, cpu {c['theirs'] / c['ours']:.3f}"
      " (above 1: sonorel is faster)")
ours = open("ours.txt").read()
theirs = open("theirs.txt").read()
summary = theirs[theirs.rfind("Summary:"):]
def num(pattern, text):
    found = re.search(pattern, text)
    return found.group(1) if found else "?"
rows = [
    ("integrated (LUFS)", r"Integrated:\s+(-?[\d.]+|-inf)", r"I:\s+(-?[\d.]+)"),
    ("range (LU)", r"Loudness range:\s+(-?[\d.]+)", r"LRA:\s+(-?[\d.]+)"),
    ("true peak (dBTP)", r"True peak:\s+(-?[\d.]+|-inf)", r"Peak:\s+(-?[\d.]+)"),
]
print(f"{'values':<18} {'sonorel':>8} {'ffmpeg':>8}")
for name, our_pattern, their_pattern in rows:
    print(f"{name:<18} {num(our_pattern, ours):>8} {num(their_pattern, summary):>8}")
PY
