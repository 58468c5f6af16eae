// The "querylist" box: what the file database knows in thirteen fixed
// categories (objects, abstractions, clippings, patchers ...), as a
// sectioned list with a text filter. The categories are built once and
// shared by every box, marks included.
#pragma once

#include "ui/sidebars/gui/refbar_sections.h"

#include "zov/jbox.h"

class QueryListComponent;

struct t_querylist {
    t_jbox box;
    char contains[reflist::filterLength + 1];
    char startswith[reflist::filterLength + 1];
    t_symbol *selectedname;
    t_symbol *fontname;
    double scrollpos;
    QueryListComponent *component; // the view's; null while not shown
};

/** The shared categories, null before the first box. */
const reflist::Sections *querylist_categories();

extern "C" {

/** Registers the box class once ("querylist" in "box"). */
ZOV_API void querylist_initclass(void);

}
