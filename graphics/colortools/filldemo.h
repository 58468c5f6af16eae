// The fill demo box ("filldemo"): shows a fill over its rectangle and, in
// edit mode, drags the gradient's end points and blend point.
#pragma once

#include "zov/jbox.h"
#include "zov/jgraphics.h"

typedef struct _filldemo {
    t_jbox box;
    char editmode;
    long draghandle; // -1 none, 0 start, 1 end, 2 blend point
    t_fillspec fill;
    char outside1, outside2;
    double shown1[2], shown2[2]; // where the end handles are drawn, 0..1
    double linelength;           // pixels, at the last paint (0 before one)
} t_filldemo;

extern "C" {

ZOV_API void filldemo_initclass(void);
// Draws the box into g over a W x H rectangle at the origin.
ZOV_API void filldemo_draw(t_filldemo *x, t_jgraphics *g, double width, double height);

}
