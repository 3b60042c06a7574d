#!/usr/bin/env bash
# Runs the MPEG tag benchmarks (ours and TagLib's in one run, interleaved) and prints the median
# wall-clock and CPU µs per file and the ratios, for the tags alone and for the tags with the audio format, over
# 1000 tagged MP3 files.
# Usage: bench/compare_mpeg_tags.sh [build dir with SONOREL_BENCH=ON] [repetitions]
set -euo pipefail
BUILD=${1:-build-bench}
REPS=${2:-9}
BIN="$BUILD/bench/bench_mpeg_tags"
[ -x "$BIN" ] || { echo "build bench_mpeg_tags first (make bench)" >&2; exit 1; }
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
cpu = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name = b["run_name"].split("/")[0]
        med[name] = b["us_per_file"]
        # Milliseconds per 1000 files are microseconds per file.
        cpu[name] = b["cpu_time"]
for what, ours, theirs in (("tags", "BM_SonorelTags", "BM_TagLibTags"),
                           ("tags + format", "BM_SonorelTagsAndFormat", "BM_TagLibTagsAndFormat")):
    print(f"{what:14s} sonorel {med[ours]:8.1f} us/file   TagLib {med[theirs]:8.1f} us/file   "
          f"TagLib/sonorel {med[theirs] / med[ours]:.2f}   "
          f"(CPU: {cpu[ours]:.1f} vs {cpu[theirs]:.1f} us/file, {cpu[theirs] / cpu[ours]:.2f})")
PY
