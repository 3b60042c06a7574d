#!/usr/bin/env bash
# The main job on the bundled examples: show every chunk of each broadcast WAV.
set -euo pipefail
build=${1:-build}
exec "$build/tools/sonorel" info examples/*.wav
