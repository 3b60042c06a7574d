#!/usr/bin/env bash
# Builds the codec libraries (mpg123, TwoLAME, LAME) as 32-bit Windows DLLs from Debian's own
# source packages, into a cache folder that later runs reuse:
#   scripts/build-windows-codecs.sh CACHE_DIR
# CACHE_DIR/prefix then holds bin/*.dll, lib/*.dll.a, include/ and lib/pkgconfig/;
# CACHE_DIR/versions.txt names the source package versions. Needs the deb-src entry and the
# packages scripts/setup-debian.sh installs.
set -euo pipefail
cache=$(mkdir -p "$1" && cd "$1" && pwd)
host=i686-w64-mingw32
prefix=$cache/prefix
# The recipe's own hash is part of the key: changing how the codecs are built rebuilds them.
key="$(sha256sum "$0" | cut -c1-16)"
jobs=$(nproc)

if [ -f "$cache/stamp" ] && [ "$(cat "$cache/stamp")" = "$key" ]; then
  echo "Windows codecs: cached in $cache ($(tr '\n' ' ' < "$cache/versions.txt"))"
  exit 0
fi
rm -rf "$cache/src" "$cache/prefix" "$cache/stamp" "$cache/versions.txt"
mkdir -p "$cache/src"
cd "$cache/src"

# apt-get source fetches the .dsc, the upstream tarball and the Debian changes. A mirror may lack an
# upstream signature file, which makes apt-get fail after the files that matter are in; those are
# checked against the .dsc's checksums and unpacked here the way dpkg-source does (upstream tree,
# debian/ folder, then the patch series).
apt-get source --download-only -qq mpg123 twolame lame || true

unpack() {
  local pkg=$1 dsc
  dsc=$(ls "$pkg"_*.dsc | head -n 1)
  [ -n "$dsc" ] || { echo "no source package for $pkg" >&2; exit 1; }
  local version
  version=$(sed -n 's/^Version: //p' "$dsc")
  echo "$pkg $version" >> "$cache/versions.txt"
  # Every file the .dsc lists, except signatures, must be present and intact.
  sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | awk 'NF == 3 { print $1 "  " $3 }' |
    grep -v '\.asc$' | sha256sum --quiet -c -
  local orig debian dir
  orig=$(ls "$pkg"_*.orig.tar.* | grep -v '\.asc$' | head -n 1)
  debian=$(ls "$pkg"_*.debian.tar.* | head -n 1)
  dir=$pkg
  rm -rf "$dir" && mkdir "$dir"
  tar xf "$orig" -C "$dir" --strip-components=1
  tar xf "$debian" -C "$dir"
  if [ -f "$dir/debian/patches/series" ]; then
    grep -v '^\s*\(#\|$\)' "$dir/debian/patches/series" | while read -r patch _; do
      patch -d "$dir" -p1 -s -N < "$dir/debian/patches/$patch"
    done
  fi
}
for pkg in mpg123 twolame lame; do unpack "$pkg"; done

# SSE2 arithmetic, as on 64-bit x86: the x87 unit's extended precision would round the encoders'
# floating point differently from the native build.
export CC="$host-gcc-posix -static-libgcc" CFLAGS="-O2 -msse2 -mfpmath=sse" LDFLAGS="-static-libgcc"
configure() {
  ./configure -q --host="$host" --prefix="$prefix" --enable-shared --disable-static "$@"
}

stage() { echo "-- $1 ($SECONDS s)"; }

# mpg123: the decoder library only, with the run-time choice among the x86 optimisations.
stage mpg123
(cd mpg123 && configure --with-cpu=x86 --disable-modules --with-network=none >/dev/null \
  && make -s -j "$jobs" src/libmpg123/libmpg123.la >/dev/null \
  && make -s install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS \
       install-pkgconfigDATA lib_LTLIBRARIES=src/libmpg123/libmpg123.la pkgconfig_DATA=libmpg123.pc \
       >/dev/null)

# TwoLAME: the library only (its front end needs libsndfile).
stage twolame
(cd twolame && configure --disable-sndfile >/dev/null \
  && make -s -j "$jobs" -C libtwolame >/dev/null && make -s -C libtwolame install >/dev/null \
  && make -s install-pkgconfigDATA >/dev/null)

# LAME: Debian's changes touch configure.in and Makefile.am, so the build files are regenerated.
# Its export list names lame_init_old, which the library only defines for its own front end.
stage lame
(cd lame && sed -i '/^lame_init_old$/d' include/libmp3lame.sym && autoreconf -fi >/dev/null 2>&1 \
  && configure --disable-frontend --disable-gtktest --disable-analyzer-hooks >/dev/null \
  && make -s -j "$jobs" -C mpglib >/dev/null && make -s -j "$jobs" -C libmp3lame >/dev/null \
  && make -s -C libmp3lame install >/dev/null && make -s -C include install >/dev/null)
stage done

echo "$key" > "$cache/stamp"
echo "Windows codecs built in $cache: $(tr '\n' ' ' < "$cache/versions.txt")"
ls "$prefix/bin"
