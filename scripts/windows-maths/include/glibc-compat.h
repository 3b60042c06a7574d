/* Included before every maths source taken from the GNU C library: the few definitions of its
   internal build environment those sources use, for a mingw-w64 build outside that library. */
#ifndef SONOREL_GLIBC_COMPAT_H
#define SONOREL_GLIBC_COMPAT_H
#include <errno.h>
#include <stdint.h>
#define attribute_hidden
#define attribute_tls_model_ie
#define __always_inline __inline __attribute__((__always_inline__))
#define __glibc_likely(cond) __builtin_expect((cond), 1)
#define __glibc_unlikely(cond) __builtin_expect((cond), 0)
#define __set_errno(value) (errno = (value))
#define libm_alias_double(from, to)
#define libm_alias_finite(from, to)
#define strong_alias(name, alias)
#define weak_alias(name, alias)
#define hidden_def(name)
#define libm_hidden_def(name)
#define libm_hidden_proto(name)
#define versioned_symbol(lib, local, symbol, version)
#define math_narrow_eval(x) (x)
/* The type-generic dispatch of the library's own <math.h>. */
#define __MATH_TG(TG_ARG, FUNC, ARGS)                \
  (sizeof(TG_ARG) == sizeof(float)    ? FUNC##f ARGS \
   : sizeof(TG_ARG) == sizeof(double) ? FUNC ARGS    \
                                      : FUNC##l ARGS)
#endif
