#!/usr/bin/env bash
# Runs the RIFF benchmarks (ours and libsndfile's in one run) and prints medians and ratios:
#   PCM read throughput, AudioFile::readAudioData vs sf_read_short (goal: ratio >= 1);
#   metadata scan of 1000 broadcast WAVs: µs per file for sonorel, libsndfile and the
#   open/read-4KiB/close floor (goals: libsndfile/sonorel >= 3, sonorel/floor <= 2.5).
# Usage: bench/compare_riff.sh [build dir with SONOREL_BENCH=ON] [repetitions]
set -euo pipefail
BUILD=${1:-build-bench}
REPS=${2:-9}
BIN="$BUILD/bench/bench_riff"
[ -x "$BIN" ] || { echo "build bench_riff first (make bench)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "missing: python3" >&2; exit 1; }
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
# Repetitions are interleaved so that both sides see the same moments of a busy machine.
"$BIN" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$OUT" --benchmark_out_format=json >/dev/null
python3 - "$OUT" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
med = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median":
        med[b["run_name"].split("/")[0]] = b
def gbps(name):
    return med[name]["bytes_per_second"] / 1e9
def us_per_file(name):
    return 1e6 / med[name]["items_per_second"]
ours, theirs = gbps("BM_PCMRead_Sonorel"), gbps("BM_PCMRead_Libsndfile")
print(f"PCM read, 128 MB page-cached WAV (median of {med['BM_PCMRead_Sonorel'].get('repetitions', '?')} runs)")
print(f"  sonorel readAudioData   {ours:6.2f} GB/s")
print(f"  libsndfile sf_read_short {theirs:6.2f} GB/s")
print(f"  ratio sonorel/libsndfile {ours / theirs:6.2f}  (goal >= 1)")
s, l, f = (us_per_file(n) for n in ("BM_MetadataScan_Sonorel", "BM_MetadataScan_Libsndfile", "BM_MetadataScan_Floor"))
print("Metadata scan, 1000 broadcast WAVs (median)")
print(f"  sonorel    {s:7.2f} us/file")
print(f"  libsndfile {l:7.2f} us/file")
print(f"  floor      {f:7.2f} us/file")
print(f"  libsndfile/sonorel {l / s:5.2f}  (goal >= 3)")
print(f"  sonorel/floor      {s / f:5.2f}  (goal <= 2.5)")
PY
