/* Small runtime utilities. */
#ifndef ZOV_UTILS_H
#define ZOV_UTILS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Milliseconds of the steady (monotonic) clock, with a sub-millisecond fraction. */
ZOV_API double steadyclock_gettime(void);

/* Logs the sanitizer options the kernel runs with. */
ZOV_API void orv_enable_asan_options(void);

ZOV_EXTERN_C_END

#endif
