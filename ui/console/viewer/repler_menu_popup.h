// The command line's popup menus shown by the toolkit, for the box's code,
// which lives outside it: items and headers in order, above a rectangle in
// screen coordinates.
#pragma once

#include "zov/jgraphics.h"

struct repler_menu_item {
    long id;          // 0 for a header
    const char *text; // already translated
};

extern "C" {

// The chosen id, 0 when nothing was chosen. A header colour of null keeps the
// standard one.
long repler_menu_popup(const struct repler_menu_item *items, long count, const t_jrgba *headercolor, t_rect screen);

}
