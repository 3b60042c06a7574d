#ifndef SONOREL_ENDIAN_H
#define SONOREL_ENDIAN_H
/* The byte order of x86, with the word indices the library's double-double code uses. */
#define __LITTLE_ENDIAN 1234
#define __BIG_ENDIAN 4321
#define __BYTE_ORDER __LITTLE_ENDIAN
#define __FLOAT_WORD_ORDER __BYTE_ORDER
#define LITTLE_ENDI 1
#define HIGH_HALF 1
#define LOW_HALF 0
#endif
