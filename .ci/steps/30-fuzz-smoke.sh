#!/usr/bin/env bash
# Builds the RIFF walk fuzzer with clang and runs it for 60 seconds, seeded from the test fixtures
# and the bundled examples. Any crash, leak, hang or oversized allocation fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSONOREL_FUZZ=ON -DSONOREL_TESTS=OFF -DSONOREL_SANITIZE=ON
cmake --build "$build" -j "$(nproc)" --target fuzz_riff_walk fuzz_conversion
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/data/*.wav examples/*.wav "$corpus"/
# A claimed length must never become an allocation: any single allocation above 64 MB is a failure.
"$build/fuzz/fuzz_riff_walk" "$corpus" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=1024 -malloc_limit_mb=64 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz/"

# The conversion path (decode of arbitrary bytes as WAV with PCM and MPEG formats), under a memory
# limit: the copies and the decoder must never hold more than the metadata.
"$build/fuzz/fuzz_conversion" "$corpus" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=512 -malloc_limit_mb=64 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz/conversion-"
