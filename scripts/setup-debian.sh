#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need on a Debian machine.
# Runs apt-get only for packages that are missing; needs root or sudo.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
      libgtest-dev googletest libbenchmark-dev liburing-dev
      libmpg123-dev libtwolame-dev libmp3lame-dev mpg123 lame twolame
      libsndfile1-dev sndfile-programs nlohmann-json3-dev libcli11-dev hyperfine time
      sox ffmpeg
      g++-mingw-w64-i686-posix binutils-mingw-w64-i686)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
