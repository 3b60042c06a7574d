/* Access to the words of a double, as the GNU C library's maths sources expect (little-endian). */
#ifndef SONOREL_MATH_PRIVATE_H
#define SONOREL_MATH_PRIVATE_H
#include <fenv_private.h>
#include <stdint.h>

/* The union gives the same eight bytes as a double, as two 32-bit halves or as one 64-bit integer;
   each macro below writes one member and reads another to get or set the bit pattern. */
typedef union {
  double value;
  struct {
    /* lsw comes first because x86 keeps the low-order half at the lower address; msw holds the
       sign, the exponent and the top 20 mantissa bits. */
    uint32_t lsw;
    uint32_t msw;
  } parts;
  uint64_t word;
} ieee_double_shape_type;

/* ix0 receives the high word and ix1 the low word: for 1.0 they are 0x3FF00000 and 0. */
#define EXTRACT_WORDS(ix0, ix1, d) \
  do {                             \
    ieee_double_shape_type u_;     \
    u_.value = (d);                \
    (ix0) = u_.parts.msw;          \
    (ix1) = u_.parts.lsw;          \
  } while (0)
#define GET_HIGH_WORD(i, d)    \
  do {                         \
    ieee_double_shape_type u_; \
    u_.value = (d);            \
    (i) = u_.parts.msw;        \
  } while (0)
#define GET_LOW_WORD(i, d)     \
  do {                         \
    ieee_double_shape_type u_; \
    u_.value = (d);            \
    (i) = u_.parts.lsw;        \
  } while (0)
#define EXTRACT_WORDS64(i, d)  \
  do {                         \
    ieee_double_shape_type u_; \
    u_.value = (d);            \
    (i) = u_.word;             \
  } while (0)
#define INSERT_WORDS(d, ix0, ix1) \
  do {                            \
    ieee_double_shape_type u_;    \
    u_.parts.msw = (ix0);         \
    u_.parts.lsw = (ix1);         \
    (d) = u_.value;               \
  } while (0)
#define INSERT_WORDS64(d, i)   \
  do {                         \
    ieee_double_shape_type u_; \
    u_.word = (i);             \
    (d) = u_.value;            \
  } while (0)
/* Only the high half changes; the low 32 mantissa bits of d stay as they were. */
#define SET_HIGH_WORD(d, v)    \
  do {                         \
    ieee_double_shape_type u_; \
    u_.value = (d);            \
    u_.parts.msw = (v);        \
    (d) = u_.value;            \
  } while (0)
#define SET_LOW_WORD(d, v)     \
  do {                         \
    ieee_double_shape_type u_; \
    u_.value = (d);            \
    u_.parts.lsw = (v);        \
    (d) = u_.value;            \
  } while (0)

double __ieee754_log(double);
#endif
