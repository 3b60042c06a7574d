#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, finding the library and codec DLLs: the
# test runner's emulator for the Windows build. WINE_RUN_DLL_DIRS lists the folders (':'-separated).
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
path=""
IFS=: read -r -a dirs <<< "${WINE_RUN_DLL_DIRS:-}"
for d in "${dirs[@]}"; do
  # Wine's drive Z: is the root folder.
  [ -n "$d" ] && path="$path${path:+;}Z:${d//\//\\}"
done
export WINEPATH="$path${WINEPATH:+;$WINEPATH}"
exec wine "$@"
