#!/usr/bin/env bash
# Builds the codec libraries (mpg123, TwoLAME, LAME) as 32-bit Windows DLLs from Debian's own
# source packages, into a cache folder that later runs reuse:
#   scripts/build-windows-codecs.sh CACHE_DIR
# CACHE_DIR/prefix then holds bin/*.dll, lib/*.dll.a, include/ and lib/pkgconfig/;
# CACHE_DIR/versions.txt names the source package versions and licences. Needs the deb-src entry
# and the packages scripts/setup-debian.sh installs.
#
# TwoLAME's psychoacoustic model calls log10, pow, exp, atan and the like, and its bit allocations
# follow from those results; the C runtime's versions differ from the Linux C library's in the last
# bits, so it would code some frames differently on Windows. Its DLL therefore links the GNU C
# library's own maths functions, built here from that library's Debian source package with
# scripts/windows-maths.
set -euo pipefail
cache=$(mkdir -p "$1" && cd "$1" && pwd)
host=i686-w64-mingw32
prefix=$cache/prefix
# The recipe's own hash is part of the key: changing how the codecs are built rebuilds them.
maths_dir=$(cd "$(dirname "$0")/windows-maths" && pwd)
key="$(cat "$0" "$maths_dir"/*.c "$maths_dir"/include/*.h | sha256sum | cut -c1-16)"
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
apt-get source --download-only -qq mpg123 twolame lame glibc || true

# Checks the files of a source package against its .dsc and records its version and licence.
verify() {
  local pkg=$1 licence=$2 dsc
  dsc=$(ls "$pkg"_*.dsc | head -n 1)
  [ -n "$dsc" ] || { echo "no source package for $pkg" >&2; exit 1; }
  local version
  version=$(sed -n 's/^Version: //p' "$dsc")
  echo "$pkg $version $licence" >> "$cache/versions.txt"
  # Every file the .dsc lists, except signatures, must be present and intact.
  sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | awk 'NF == 3 { print $1 "  " $3 }' |
    grep -v '\.asc$' | sha256sum --quiet -c -
}

unpack() {
  local pkg=$1
  verify "$pkg" "$2"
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
unpack mpg123 LGPL-2.1
unpack twolame LGPL-2.0-or-later
unpack lame LGPL-2.0-or-later

# SSE2 arithmetic, as on 64-bit x86: the x87 unit's extended precision would round the encoders'
# floating point differently from the native build.
export CC="$host-gcc-posix -static-libgcc" CFLAGS="-O2 -msse2 -mfpmath=sse" LDFLAGS="-static-libgcc"
configure() {
  ./configure -q --host="$host" --prefix="$prefix" --enable-shared --disable-static "$@"
}

stage() { echo "-- $1 ($SECONDS s)"; }

# The GNU C library's maths functions for TwoLAME: only the files they need are taken from
# the source package, with the Debian changes to those files, and built as a static library in
# every variant the library chooses among at run time (scripts/windows-maths/dispatch.c). The
# flags are the library's own: its language level, which lets the compiler fuse multiplications
# and additions wherever the variant's instruction set can, and rounding-mode-safe optimisation.
stage maths
verify glibc "LGPL-2.1-or-later (its maths functions, inside the TwoLAME DLL)"
maths=$cache/src/maths
mkdir -p "$maths/obj"
glibc_orig=$(ls glibc_*.orig.tar.* | grep -v '\.asc$' | head -n 1)
glibc_dir=glibc-$(basename "$glibc_orig" | sed 's/^glibc_//; s/\.orig\.tar\..*//')
maths_headers="sysdeps/x86/fpu/math-barriers.h math/math-underflow.h
  sysdeps/generic/nan-high-order-bit.h sysdeps/generic/fix-int-fp-convert-zero.h"
tar xf "$glibc_orig" -C "$maths" "$glibc_dir/sysdeps/ieee754/dbl-64" \
  $(for h in $maths_headers; do echo "$glibc_dir/$h"; done)
tar xf "$(ls glibc_*.debian.tar.* | head -n 1)" -C "$maths" debian/patches
# Debian's patches to glibc touch the whole tree; the parts that change the files taken here are
# applied, in the series' order.
python3 - "$maths" "$glibc_dir" $maths_headers <<'EOF'
import os, re, subprocess, sys
root, tree, headers = sys.argv[1], sys.argv[2], set(sys.argv[3:])
patches = os.path.join(root, "debian", "patches")
def wanted(path):
    return path.startswith("sysdeps/ieee754/dbl-64/") or path in headers
for name in open(os.path.join(patches, "series")).read().split("\n"):
    name = name.split("#")[0].strip()
    if not name:
        continue
    text = open(os.path.join(patches, name.split()[0]), errors="surrogateescape").read()
    # A file's part of a patch runs from its "--- " line to the next file's.
    parts = re.split(r"(?m)^(?=--- )", text)
    kept = []
    for part in parts[1:]:
        match = re.search(r"(?m)^\+\+\+ [^/\s]+/(\S+)", part)
        if match and wanted(match.group(1)):
            kept.append(re.split(r"(?m)^(?=diff |Index: )", part)[0])
    if kept:
        subprocess.run(["patch", "-d", os.path.join(root, tree), "-p1", "-s", "-N"],
                       input="".join(kept), text=True, check=True)
EOF
src=$maths/$glibc_dir/sysdeps/ieee754/dbl-64
mkdir -p "$maths/include"
for h in $maths_headers; do cp "$maths/$glibc_dir/$h" "$maths/include/"; done
maths_cc() {
  $host-gcc-posix -O2 -std=gnu11 -msse2 -mfpmath=sse -frounding-math -fmerge-all-constants -w \
    -I"$maths_dir/include" -I"$maths/include" -I"$src" -include glibc-compat.h "$@"
}
# Shared by the variants: tables, error handling, the argument reduction (which, as in the library,
# must not fuse), and log10, which the library builds once over its dispatched log.
for f in e_exp_data e_log_data e_pow_log_data math_err sincostab; do
  maths_cc -c "$src/$f.c" -o "$maths/obj/$f.o"
done
maths_cc -ffp-contract=off -c "$src/branred.c" -o "$maths/obj/branred.o"
maths_cc -D__ieee754_log10=glibc_log10 -D__ieee754_log=glibc_log_dispatched \
  -c "$src/e_log10.c" -o "$maths/obj/e_log10.o"
for variant in sse2 fma fma4; do
  case $variant in
    sse2) flags="" ;;
    fma) flags="-mfma -mavx2" ;;
    fma4) flags="-mfma4" ;;
  esac
  v=$variant
  maths_cc $flags -D__exp=glibc_exp_$v -c "$src/e_exp.c" -o "$maths/obj/e_exp_$v.o"
  maths_cc $flags -D__log=glibc_log_$v -c "$src/e_log.c" -o "$maths/obj/e_log_$v.o"
  maths_cc $flags -D__pow=glibc_pow_$v -c "$src/e_pow.c" -o "$maths/obj/e_pow_$v.o"
  maths_cc $flags -D__sin=glibc_sin_$v -D__cos=glibc_cos_$v -c "$src/s_sin.c" \
    -o "$maths/obj/s_sin_$v.o"
  maths_cc $flags -D__sincos=glibc_sincos_$v -c "$src/s_sincos.c" -o "$maths/obj/s_sincos_$v.o"
  maths_cc $flags -D__atan=glibc_atan_$v -c "$src/s_atan.c" -o "$maths/obj/s_atan_$v.o"
  maths_cc $flags -D__ieee754_atan2=glibc_atan2_$v -c "$src/e_atan2.c" \
    -o "$maths/obj/e_atan2_$v.o"
done
maths_cc -Wall -Wextra -Werror -c "$maths_dir/dispatch.c" -o "$maths/obj/dispatch.o"
maths_lib=$maths/libglibc-maths.a
$host-ar rcs "$maths_lib" "$maths"/obj/*.o
# Taken whole into the DLL, ahead of the C runtime's libraries, so that every call of these
# functions resolves to them (none is exported).
maths_ldflags="-Wl,--whole-archive,$maths_lib,--no-whole-archive"

# mpg123: the decoder library only, with the run-time choice among the x86 optimisations.
stage mpg123
(cd mpg123 && configure --with-cpu=x86 --disable-modules --with-network=none >/dev/null \
  && make -s -j "$jobs" src/libmpg123/libmpg123.la >/dev/null \
  && make -s install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS \
       install-pkgconfigDATA lib_LTLIBRARIES=src/libmpg123/libmpg123.la pkgconfig_DATA=libmpg123.pc \
       >/dev/null)

# TwoLAME: the library only (its front end needs libsndfile).
stage twolame
(cd twolame && configure --disable-sndfile LDFLAGS="$LDFLAGS $maths_ldflags" >/dev/null \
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
