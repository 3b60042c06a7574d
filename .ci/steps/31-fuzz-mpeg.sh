#!/usr/bin/env bash
# Builds the MPEG file fuzzer with clang and runs it for 60 seconds, seeded with small MP3 and MP2
# files tagged by lame and twolame. Any crash, leak, hang or oversized allocation fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSONOREL_FUZZ=ON -DSONOREL_TESTS=OFF -DSONOREL_SANITIZE=ON
cmake --build "$build" -j "$(nproc)" --target fuzz_mpeg_info
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
sox -n -r 44100 -c 2 -b 16 "$corpus/tone.wav" synth 0.3 sine 440
lame --quiet -b 32 --add-id3v2 --tt Title --ta Artist --tc Comment "$corpus/tone.wav" "$corpus/tagged.mp3"
lame --quiet -V9 --resample 22.05 -m m "$corpus/tone.wav" "$corpus/vbr.mp3"
twolame --quiet -b 64 "$corpus/tone.wav" "$corpus/layer2.mp2"
rm "$corpus/tone.wav"
"$build/fuzz/fuzz_mpeg_info" "$corpus" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=1024 -malloc_limit_mb=64 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz/mpeg-"
