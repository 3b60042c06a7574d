/* Rounding to nearest for the length of a block, through the SSE control register only: these
   sources do all their arithmetic in SSE registers. */
#ifndef SONOREL_FENV_PRIVATE_H
#define SONOREL_FENV_PRIVATE_H
#include <fenv.h>
#include <xmmintrin.h>

static inline void sonorel_restore_mxcsr(const unsigned int* saved) {
  if ((_mm_getcsr() & 0x6000u) != (*saved & 0x6000u)) _mm_setcsr(*saved);
}
static inline unsigned int sonorel_round_to_nearest(void) {
  unsigned int saved = _mm_getcsr();
  if (saved & 0x6000u) _mm_setcsr(saved & ~0x6000u);
  return saved;
}
#define SET_RESTORE_ROUND(mode)                                                       \
  unsigned int sonorel_saved_mxcsr_ __attribute__((cleanup(sonorel_restore_mxcsr))) = \
      sonorel_round_to_nearest()
#define SET_RESTORE_ROUND_53BIT(mode) SET_RESTORE_ROUND(mode)
#define SET_RESTORE_ROUND_NOEX(mode) SET_RESTORE_ROUND(mode)
#endif
