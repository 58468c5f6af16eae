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

typedef struct _size {
    double width;
    double height;
} t_size;

/* How an area is painted: a plain colour, or a gradient from color1 at pt1
   to color2 at pt2 (proportions of the area) blending at proportion. */
typedef struct _fillspec {
    char gradient;     /* 0: the plain colour */
    char points_given; /* 1 when pt1/pt2 were given, else they follow the angle */
    double pt1_x;
    double pt1_y;
    double pt2_x;
    double pt2_y;
    double angle; /* degrees */
    double proportion;
    t_jrgba color1;
    t_jrgba color2;
    t_jrgba color;
    double autogradient;
} t_fillspec;

/* Sets a colour attribute from four float atoms (red, green, blue, alpha). */
ZOV_API t_zov_err object_attr_setjrgba(void *x, t_symbol *s, const t_jrgba *c);
/* 0 and the colour read as four floats, or the get error (c untouched). */
ZOV_API t_zov_err object_attr_getjrgba(void *x, t_symbol *s, t_jrgba *c);

/* The setter of colour attributes: a theme colour name starts following it,
   an alias with a style sets its target, else up to four values are stored
   at the attribute's offset (missing red, green, blue 0, alpha 1). */
ZOV_API t_zov_err jgraphics_attr_setrgba(t_object *x, t_object *attr, long ac, t_atom *av);

/* The fill's colour at a position 0..1 along its gradient (plain fills give
   their colour; no fill gives opaque black). */
ZOV_API void fillspec_getfillcolor_atposition(const t_fillspec *spec, t_jrgba *c, double position);

ZOV_EXTERN_C_END

#endif
