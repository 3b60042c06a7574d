#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need on a Debian machine.
# Runs apt-get only for packages that are missing; needs root or sudo.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config clang-14 clang-format-14 libclang-rt-14-dev
      libgtest-dev googletest libbenchmark-dev liburing-dev
      libmpg123-dev libtwolame-dev libmp3lame-dev mpg123 lame twolame
      libsndfile1-dev sndfile-programs nlohmann-json3-dev libcli11-dev hyperfine time
      libebur128-dev
      sox ffmpeg
      libtag1-dev eyed3 id3v2
      g++-mingw-w64-i686-posix binutils-mingw-w64-i686
      dpkg-dev autoconf automake libtool make
      wine wine32:i386 python3)
# The schema check of `sonorel info --json`.
pkgs+=(python3-jsonschema)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
refresh=""
# The Windows codec build compiles Debian's own source packages (apt-get source), and its tests
# run under 32-bit Wine: both need apt entries a stock machine lacks.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  refresh="yes"
fi
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | $SUDO tee /etc/apt/sources.list.d/sonorel-deb-src.sources >/dev/null
  refresh="yes"
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ] || [ -n "$refresh" ]; then
  $SUDO apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
