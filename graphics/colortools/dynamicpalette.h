// The dynamic palette box ("dynamicpalette"): the theme colours of one
// category as a grid of cells, for the theme-colour pane of the colour popup.
#pragma once

#include "zov/jbox.h"
#include "zov/jgraphics.h"

typedef struct _dynamicpalette {
    t_jbox box;
    double cellwidth, cellheight;
    double rowgap, colgap;
    double rows, columns;
    t_atom_long count;
    t_symbol **names; // the category's names, shared with the module's table
    t_symbol *selected;
    t_symbol *category;
    char relayout;
    t_symbol *hovered;
    t_object *popup;
    t_jrgba background;
    char drawable; // the last layout gave cells of at least a pixel
} t_dynamicpalette;

extern "C" {

// Draws the box into g over a W x H rectangle at the origin.
ZOV_API void dynamicpalette_draw(t_dynamicpalette *x, t_jgraphics *g, double width, double height);

}
