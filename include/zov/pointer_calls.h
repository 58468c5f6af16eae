/* Legacy pointer calls kept for external objects. Valid C. */
#ifndef ZOV_POINTER_CALLS_H
#define ZOV_POINTER_CALLS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The old cursor kinds 1 to 10 are reported as not supported. */
ZOV_API void wind_setcursor(short index);
/* Moves the pointer: the high 16 bits are the horizontal, the low 16 bits
   the vertical global screen coordinate, each signed. */
ZOV_API void movecursor(int32_t packed);

ZOV_EXTERN_C_END

#endif
