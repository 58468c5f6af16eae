// Choosing theme colours by name: the numbering of the theme colour menu
// and the grid of the dynamic palette.
#pragma once

#include "zov/object.h"

extern "C" {

// The display label of menu item number item (empty for a header, 0 or a
// number past the last colour). Categories are numbered in catalogue order,
// each header taking one number: categories of 5 and 3 give 1-5 and 7-9.
ZOV_API void dynamiccolor_handlemenu(t_object *requester, long item, t_symbol **label, long essential);

}

namespace zov_colortools {

struct palette_grid {
    double columns = 0, rows = 0;
    double cellwidth = 0, cellheight = 0;
    double colgap = 0, rowgap = 0;
    bool drawable = false; // false when a cell would be under one pixel
};

// The grid for n colours in a width x height box: columns = round(sqrt(n)),
// widened until the cells hold n.
palette_grid dynamicpalette_layout(long n, double width, double height);

}
