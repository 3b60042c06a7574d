/* Prints the maths functions the encoders call for a fixed sequence of arguments, as bit patterns:
   built natively against the C library and for Windows against the encoder DLLs' maths library,
   both must print the same lines. Built with SSE2_VARIANT for Windows, it calls that library's SSE2
   variants directly (the native side then runs with the C library's FMA and AVX turned off), so
   both variants are compared on a machine that would only choose one; log10, which goes through
   the dispatched log, is left out then. */
#define _GNU_SOURCE
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef SSE2_VARIANT
#define log10(x) 0.0
#endif
#if defined SSE2_VARIANT && defined _WIN32
double glibc_exp_sse2(double);
double glibc_log_sse2(double);
double glibc_pow_sse2(double, double);
double glibc_cos_sse2(double);
double glibc_atan_sse2(double);
double glibc_atan2_sse2(double, double);
void glibc_sincos_sse2(double, double*, double*);
#define exp glibc_exp_sse2
#define log glibc_log_sse2
#define pow glibc_pow_sse2
#define cos glibc_cos_sse2
#define atan glibc_atan_sse2
#define atan2 glibc_atan2_sse2
#define sincos glibc_sincos_sse2
#else
void sincos(double, double*, double*);
#endif

#define SAMPLES 100000

static unsigned long long bits(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return (unsigned long long)b;
}

/* xorshift64: the same arguments on every platform. */
static uint64_t state = 88172645463325252ull;
static double uniform(double lo, double hi) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return lo + (hi - lo) * ((double)(state >> 11) * (1.0 / 9007199254740992.0));
}

int main(void) {
  for (int i = 0; i < SAMPLES; ++i) {
    double a = uniform(-50, 50), p = uniform(1e-12, 1e6), s, c;
    sincos(a, &s, &c);
    printf("%016llx %016llx %016llx %016llx %016llx %016llx %016llx %016llx %016llx %016llx\n",
           bits(exp(a / 4)), bits(log(p)), bits(log10(p)), bits(pow(10.0, a / 10)),
           bits(pow(p, 0.3)), bits(s), bits(c), bits(cos(a)), bits(atan(a)),
           bits(atan2(a, p - 5e5)));
  }
  return 0;
}
