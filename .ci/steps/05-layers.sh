#!/usr/bin/env bash
# No layer of the library includes a header of a layer above it (see "Layers" in the README).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/check-layers.sh
