// Choosing theme colours by name: the numbering of the theme colour menu
// and the grid of the dynamic palette.
#pragma once

#include <string>

#include "zov/jgraphics.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"

extern "C" {

// A new 12 x 12 image of the colour (translucent colours split on the
// diagonal: opaque above, as given below); the caller destroys it.
ZOV_API t_jsurface *dynamiccolor_makecoloricon(const t_jrgba *c);
// Every theme colour by category, with item ids base | item number; the
// current name is ticked (*index its number, *found 1). Null without a
// requester or with an empty catalogue. The caller destroys the menu.
ZOV_API t_jpopupmenu *dynamiccolor_getmenu(t_object *requester, t_symbol *current, long base, long *index,
                                            long *found, long essential);

// The display label of menu item number item (empty for a header, 0 or a
// number past the last colour). Categories are numbered in catalogue order,
// each header taking one number: categories of 5 and 3 give 1-5 and 7-9.
ZOV_API void dynamiccolor_handlemenu(t_object *requester, long item, t_symbol **label, long essential);

// The class of the theme colour grid of the colour popup ("dynamicpalette").
ZOV_API void dynamicpalette_initclass(void);
// Lets the shared category menu go at quit (the boxes are gone by then).
ZOV_API void dynamicpalette_shutdown(void);

}

namespace zov_colortools {

// The text of a style-menu item: the name, or "name (based on parent)"
// when a style of that name has a parent.
std::string dynamiccolor_menutitle(t_symbol *name);
// The theme colour name under a display label of one catalogue category.
t_symbol *dynamiccolor_catalogue_name(struct dictionary *labels, t_symbol *label);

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
