/* The process-wide shuffled Park-Miller generator and its seed source.
   Valid C and C++. */
#ifndef ZOV_RAND_H
#define ZOV_RAND_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The next value, in 1 ... 2147483646. Safe from any thread. */
ZOV_API long rerand(void);
/* A non-zero seed becomes the seed; 0 takes one from rand_make_seed. */
ZOV_API void rand_setseed(int seed);
/* The seed source's next 32-bit value. */
ZOV_API unsigned int rand_make_seed(void);

ZOV_EXTERN_C_END

#endif
