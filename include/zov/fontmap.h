/* Font names of old documents mapped to the names used instead. Valid C
   and C++. */
#ifndef ZOV_FONTMAP_H
#define ZOV_FONTMAP_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The replacement and *found 1 when the name is mapped, else the name
   itself and *found 0. Names compare exactly. */
ZOV_API t_symbol *fontmap_getmapping(t_symbol *font, long *found);

ZOV_EXTERN_C_END

#endif
