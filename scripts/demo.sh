#!/usr/bin/env bash
# The main job on the bundled examples.
set -euo pipefail
build=${1:-build}
if [ -x "$build/tools/sonorel" ]; then
  exec "$build/tools/sonorel" info examples/*.wav
fi
exec "$build/ccxx/ccxx-selfcheck"
