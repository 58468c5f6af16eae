/* Where a patch cord starts and ends, in patcher coordinates, for code
   outside the patcher model (sorting cords by where they lead). Valid C
   and C++. */
#ifndef ZOV_JPATCHLINE_H
#define ZOV_JPATCHLINE_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The centre of the source outlet; without a source box the first
   midpoint, else the end point. 0, or the layout's error code with the
   point at (0, 0); -1 when the cord has no point at all. */
ZOV_API t_zov_err jpatchline_getstartpoint(t_object *cord, double *x, double *y);
/* The mirror: the centre of the destination inlet, else the last midpoint,
   else the start point. */
ZOV_API t_zov_err jpatchline_getendpoint(t_object *cord, double *x, double *y);

ZOV_EXTERN_C_END

#endif
