/* Records of the drawing interface that the patcher model shares with
   objects: colours, rectangles and points, and the colour attribute
   helpers. Nothing here draws. Valid C. */
#ifndef ZOV_JGRAPHICS_H
#define ZOV_JGRAPHICS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* A colour: red, green, blue and alpha from 0 to 1. */
typedef struct _jrgba {
    double red;
    double green;
    double blue;
    double alpha;
} t_jrgba;

/* A rectangle: x, y, width, height. */
typedef struct _rect {
    double x;
    double y;
    double width;
    double height;
} t_rect;

typedef struct _pt {
    double x;
    double y;
} t_pt;

/* Sets a colour attribute from four float atoms (red, green, blue, alpha). */
ZOV_API t_zov_err object_attr_setjrgba(void *x, t_symbol *s, const t_jrgba *c);
/* 0 and the colour read as four floats, or the get error (c untouched). */
ZOV_API t_zov_err object_attr_getjrgba(void *x, t_symbol *s, t_jrgba *c);

ZOV_EXTERN_C_END

#endif
