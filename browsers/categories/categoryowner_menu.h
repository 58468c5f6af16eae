// The category menu of grid windows (a label and a click area) and the
// popup of filter tabs it opens.
#pragma once

#include "zov/dictionary.h"
#include "zov/jgraphics.h"

extern "C" {
// Makes the label and click area on first use in the window's patcher and
// places them in the strip (y advances by its height when shown).
void categoryowner_layout_categorymenu(t_object *owner, t_object *window, t_object *patcher, t_rect *rect,
                                       t_object **label, t_object **click, long show);
// Pops up the filter tabs below the label; a choice goes to the window's
// "filtertab_itemselected" as the tab index.
void categoryowner_categorypopupmenu(t_object *owner, t_object *window, t_object *view, t_object *label,
                                     t_dictionary *tabs, t_dictionary *filter);
}
