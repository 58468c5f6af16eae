/* Boxes that show a patcher view inside them: switching their
   contained-view attributes on and off in the inspector. */
#ifndef ZOV_JBOXVIEW_H
#define ZOV_JBOXVIEW_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* On enables all nine attributes; off disables all but "viewvisibility". */
ZOV_API void jboxview_enable_containedviewattrs(t_object *box, long on);

ZOV_EXTERN_C_END

#endif
