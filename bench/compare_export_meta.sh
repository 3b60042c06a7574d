#!/usr/bin/env bash
# Times reading the metadata of a library of broadcast WAVs into one table: `sonorel export-meta`
# over a folder against ffprobe asked for the same files' tags (one call per file, as a script
# would run it). The two sides run interleaved, run by run; prints medians and their ratio.
# Usage: bench/compare_export_meta.sh [build dir with the tool] [files] [runs]
set -euo pipefail
BUILD=${1:-build}
FILES=${2:-100}
RUNS=${3:-5}
TOOL="$BUILD/tools/sonorel"
[ -x "$TOOL" ] || { echo "build the tool first (make build)" >&2; exit 1; }
command -v ffprobe >/dev/null || { echo "missing: ffprobe" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/library"
examples=(examples/*.wav)
for ((i = 0; i < FILES; i++)); do
  cp "${examples[i % ${#examples[@]}]}" "$WORK/library/cart_$i.wav"
done
ours() { "$TOOL" export-meta -q -o "$WORK/table.csv" "$WORK/library"; }
theirs() {
  for f in "$WORK"/library/*.wav; do
    ffprobe -v error -show_entries format_tags -of json "$f"
  done >"$WORK/table.json"
}
seconds() {
  local start=$EPOCHREALTIME
  "$@"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }'
}
ours >/dev/null
theirs >/dev/null
: >"$WORK/times"
for ((r = 0; r < RUNS; r++)); do
  echo "sonorel $(seconds ours)" >>"$WORK/times"
  echo "ffprobe $(seconds theirs)" >>"$WORK/times"
done
python3 - "$WORK/times" "$FILES" "$RUNS" <<'PY'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    side, t = line.split()
    times.setdefault(side, []).append(float(t))
files, runs = int(sys.argv[2]), int(sys.argv[3])
s, f = statistics.median(times["sonorel"]), statistics.median(times["ffprobe"])
print(f"Metadata of {files} broadcast WAVs into one table (median of {runs} interleaved runs)")
print(f"  sonorel export-meta    {s * 1000:8.1f} ms  ({s / files * 1e6:7.1f} us/file)")
print(f"  ffprobe, one per file  {f * 1000:8.1f} ms  ({f / files * 1e6:7.1f} us/file)")
print(f"  ratio ffprobe/sonorel  {f / s:8.1f}")
PY
