#!/usr/bin/env bash
# Times the codec wrappers against the codec libraries' own command-line tools in one hyperfine
# run per job, on 10 minutes of generated stereo PCM at 44.1 kHz:
#   decode MP3 and MP2: sonorel_codec_tool decode      vs  mpg123 -s (raw PCM to /dev/null)
#   encode MP3 128k q2: sonorel_codec_tool encode-mp3  vs  lame -q 2 -b 128
#   encode MP2 192k:    sonorel_codec_tool encode-mp2  vs  twolame -b 192
# and prints the medians with ratio = tool median / wrapper median (>= 0.95 is the goal).
# Usage: bench/compare_codecs.sh [build dir with SONOREL_BENCH=ON] [runs]
set -euo pipefail

BUILD=${1:-build-bench}
RUNS=${2:-5}
TOOL="$BUILD/bench/codecs/sonorel_codec_tool"
[ -x "$TOOL" ] || TOOL="$BUILD/bench/sonorel_codec_tool"
for need in hyperfine mpg123 lame twolame python3; do
  command -v "$need" >/dev/null || { echo "missing: $need" >&2; exit 1; }
done
[ -x "$TOOL" ] || { echo "build sonorel_codec_tool first (make bench)" >&2; exit 1; }
TOOL=$(realpath "$TOOL")

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

SECONDS_OF_AUDIO=600
"$TOOL" generate pcm.raw "$SECONDS_OF_AUDIO" 44100 2
# Reference streams for the decoders, made by the libraries' own tools.
lame --quiet --noreplaygain -r -s 44.1 --bitwidth 16 --signed --little-endian -q 2 -b 128 pcm.raw ref.mp3 2>/dev/null
twolame --quiet -r -s 44100 -N 2 -b 192 pcm.raw ref.mp2

run() {  # name, our command, their command
  hyperfine --style basic --warmup 1 --runs "$RUNS" --export-json "$1.json" \
    -n "sonorel $1" "$2" -n "tool $1" "$3" >/dev/null
}
run decode-mp3 "$TOOL decode ref.mp3 /dev/null" "mpg123 -q -s ref.mp3 > /dev/null"
run decode-mp2 "$TOOL decode ref.mp2 /dev/null" "mpg123 -q -s ref.mp2 > /dev/null"
run encode-mp3 "$TOOL encode-mp3 pcm.raw ours.mp3 44100 2 128000" \
  "lame --quiet --noreplaygain -r -s 44.1 --bitwidth 16 --signed --little-endian -q 2 -b 128 pcm.raw theirs.mp3"
run encode-mp2 "$TOOL encode-mp2 pcm.raw ours.mp2 44100 2 192000" \
  "twolame --quiet -r -s 44100 -N 2 -b 192 pcm.raw theirs.mp2"

# Same output as the tools? (LAME's tool rewrites its first frame with a tag, so only the rest.)
"$TOOL" decode ref.mp3 ours-mp3.raw && mpg123 -q -s ref.mp3 > theirs-mp3.raw
"$TOOL" decode ref.mp2 ours-mp2.raw && mpg123 -q -s ref.mp2 > theirs-mp2.raw
same() { cmp -s "$1" "$2" && echo identical || echo different; }
echo "decode mp3 output vs mpg123: $(same ours-mp3.raw theirs-mp3.raw)"
echo "decode mp2 output vs mpg123: $(same ours-mp2.raw theirs-mp2.raw)"
echo "encode mp2 output vs twolame: $(same ours.mp2 theirs.mp2)"
echo "encode mp3 output vs lame (after the first frame): $(cmp -s -i 418:418 ours.mp3 theirs.mp3 && echo identical || echo different)"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# Wall-clock medians, and CPU time (user + system, mean) which a busy machine disturbs less.
python3 - decode-mp3 decode-mp2 encode-mp3 encode-mp2 <<'PY'
import json, sys
print(f"{'job':<11} {'sonorel median':>14} {'tool median':>11} {'ratio':>6}   "
      f"{'sonorel cpu':>11} {'tool cpu':>8} {'ratio':>6}")
for job in sys.argv[1:]:
    results = {r["command"].split(" ")[0]: r for r in json.load(open(job + ".json"))["results"]}
    ours, theirs = results["sonorel"], results["tool"]
    cpu = lambda r: r["user"] + r["system"]
    print(f"{job:<11} {ours['median']:13.3f}s {theirs['median']:10.3f}s "
          f"{theirs['median'] / ours['median']:6.3f}   {cpu(ours):10.3f}s {cpu(theirs):7.3f}s "
          f"{cpu(theirs) / cpu(ours):6.3f}")
print("ratio = tool / sonorel; 0.95 or more means the wrapper is within 5% of the tool")
PY
