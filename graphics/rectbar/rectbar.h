// The rect bar: named, coloured segments side by side along a thin bar,
// hovered and clicked with the mouse. Clients attach to it and hear
// "rectbar_track", "rectbar_click" and "rectbar_modified".
#pragma once

#include "zov/jbox.h"
#include "zov/jgraphics.h"

extern "C" {

enum { RECTBAR_MAXSEGMENTS = 50, RECTBAR_MAXUSED = 49 };

typedef struct _rectbar {
    t_jbox box;
    t_jrgba bgcolor; // state 0, and the bar's background
    t_jrgba color;   // state 1
    t_jrgba color2;
    t_jrgba color3;
    t_jrgba color4;
    t_jrgba color5;
    t_jrgba color6;
    t_jrgba playcolor; // state 7, and the play triangle
    t_symbol **names;
    t_object *caption;
    t_object *statesupplier;
    t_atom_long id;
    double *lefts;
    double *rights;
    signed char *states;
    int32_t count;
    t_atom_long mouseover;
    char expand;
    char toggle;
    char playbutton;
    char showcaption;
    t_atom_long normalheight;
    double gradient;
} t_rectbar;

ZOV_API void rectbar_initclass(void);

}
