#!/usr/bin/env bash
# Fails when a layer of the library includes a header of a layer above it, naming the file and
# line. Layers, lowest first: ccxx, foundation, riff, broadcast, mpeg, wave, mux; mpeg sits beside
# broadcast (it may use riff's format extensions, never the broadcast chunks). Headers directly in
# sonorel/include/sonorel (such as export.h) belong to no layer and may be included by all.
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (default: the folder above this script)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The layers each layer may include (itself among them).
allowed_for() {
  case "$1" in
    foundation) echo "foundation" ;;
    riff) echo "foundation riff" ;;
    broadcast) echo "foundation riff broadcast" ;;
    mpeg) echo "foundation riff mpeg" ;;
    wave) echo "foundation riff broadcast mpeg wave" ;;
    mux) echo "foundation riff broadcast mpeg wave mux" ;;
    *) return 1 ;;
  esac
}

status=0
fail() {
  echo "$1" >&2
  status=1
}

# ccxx is the lowest layer: it includes nothing of the library.
while IFS=: read -r file line text; do
  fail "$file:$line: ccxx includes a library header: $text"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]sonorel/' ccxx || true)

for dir in sonorel/include/sonorel sonorel/src; do
  while IFS= read -r -d '' file; do
    rel=${file#"$dir"/}
    # A file directly in the folder belongs to no layer; a file in a subfolder to that layer.
    if [[ "$rel" != */* ]]; then
      layer=""
    else
      layer=${rel%%/*}
      if ! allowed=$(allowed_for "$layer"); then
        fail "$file: folder '$layer' is not a known layer (add it to scripts/check-layers.sh)"
        continue
      fi
    fi
    while IFS=: read -r line text; do
      target=$(sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]sonorel/([^">]*)[">].*@\1@p' <<<"$text")
      [[ "$target" == */* ]] || continue  # a header of no layer
      to=${target%%/*}
      if [[ -z "$layer" ]]; then
        fail "$file:$line: a header of no layer includes the layer '$to': $text"
      elif ! allowed_for "$to" >/dev/null; then
        fail "$file:$line: includes '$target' of the unknown layer '$to'"
      elif [[ " $allowed " != *" $to "* ]]; then
        fail "$file:$line: layer '$layer' includes '$target' of layer '$to' (it may include: $allowed)"
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]sonorel/' "$file" || true)
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 | sort -z)
done

if [[ $status -eq 0 ]]; then
  echo "layers: no include goes upwards"
fi
exit $status
