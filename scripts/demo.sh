#!/usr/bin/env bash
# The main job on the bundled examples: show every chunk of each broadcast WAV, then read all of
# them at once through the multiplexer and report durations, levels, loudness and problems.
set -euo pipefail
build=${1:-build}
"$build/tools/sonorel" info examples/*.wav
echo
exec "$build/tools/sonorel" check --loudness -q examples
