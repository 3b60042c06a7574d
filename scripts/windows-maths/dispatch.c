/* The public maths functions of the Windows TwoLAME DLL: for each, the GNU C library's code in the
   variant that library picks on the running processor (FMA with AVX2, else FMA4, else SSE2), so
   that an encoder's arithmetic gives on Windows the bits it gives on Linux. The variants differ in
   the last bit now and then, as fused multiply-adds round once where two operations round twice. */
#include <errno.h>
#include <math.h>
#include <stddef.h>

enum { VARIANT_SSE2, VARIANT_FMA, VARIANT_FMA4 };

static int variant(void) {
  static int chosen = -1;
  if (chosen < 0) {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2")) {
      chosen = VARIANT_FMA;
    } else if (__builtin_cpu_supports("fma4")) {
      chosen = VARIANT_FMA4;
    } else {
      chosen = VARIANT_SSE2;
    }
  }
  return chosen;
}

/* Declares the three compiled variants of NAME and defines IMPL_NAME, which calls the one of the
   running processor (chosen on the first call; a repeated choice is the same, so no lock). */
#define DISPATCHED(type, name, impl_name, params, args)                            \
  type glibc_##name##_sse2 params;                                                 \
  type glibc_##name##_fma params;                                                  \
  type glibc_##name##_fma4 params;                                                 \
  static type impl_name params {                                                   \
    static type(*impl) params = NULL;                                              \
    if (impl == NULL) {                                                            \
      type(*const choices[])                                                       \
          params = {glibc_##name##_sse2, glibc_##name##_fma, glibc_##name##_fma4}; \
      impl = choices[variant()];                                                   \
    }                                                                              \
    return impl args;                                                              \
  }

DISPATCHED(double, exp, dispatched_exp, (double x), (x))
DISPATCHED(double, log, dispatched_log, (double x), (x))
DISPATCHED(double, pow, dispatched_pow, (double x, double y), (x, y))
DISPATCHED(double, sin, dispatched_sin, (double x), (x))
DISPATCHED(double, cos, dispatched_cos, (double x), (x))
DISPATCHED(double, atan, dispatched_atan, (double x), (x))
DISPATCHED(double, atan2, dispatched_atan2, (double y, double x), (y, x))

void glibc_sincos_sse2(double x, double* s, double* c);
void glibc_sincos_fma(double x, double* s, double* c);
void glibc_sincos_fma4(double x, double* s, double* c);
double glibc_log10(double x);

double exp(double x) { return dispatched_exp(x); }
double log(double x) { return dispatched_log(x); }
double pow(double x, double y) { return dispatched_pow(x, y); }
double sin(double x) { return dispatched_sin(x); }
double cos(double x) { return dispatched_cos(x); }
double atan(double x) { return dispatched_atan(x); }

/* The library's atan2 and log10 are wrappers that add errno to the core function. */
double atan2(double y, double x) {
  double result = dispatched_atan2(y, x);
  if (result == 0 && y != 0 && isfinite(x)) errno = ERANGE;
  return result;
}

double log10(double x) {
  if (islessequal(x, 0.0)) errno = x == 0 ? ERANGE : EDOM;
  return glibc_log10(x);
}

/* The core of log10 calls the library's internal log, which is the dispatched one. */
double glibc_log_dispatched(double x) { return dispatched_log(x); }

void sincos(double x, double* s, double* c) {
  static void (*impl)(double, double*, double*) = NULL;
  if (impl == NULL) {
    void (*const choices[])(double, double*, double*) = {glibc_sincos_sse2, glibc_sincos_fma,
                                                         glibc_sincos_fma4};
    impl = choices[variant()];
  }
  impl(x, s, c);
}
