// The Parameters window of a parameter hub: a locked patcher holding a
// separator line and a "param_hub_windata" box, whose data grid shows one
// row per parameter record, one column per attribute, edited in place.
#pragma once

#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/jgraphics.h"

#include <vector>

struct t_param_object;

struct t_param_hub_windata {
    t_jbox box;
    t_jdataview *dv;
    double rowheight;
    t_jtextlayout *tool_layout;
    char disabled;
    char restoring;
    char floatprecision;
};

struct t_param_hub_window {
    t_object ob;
    t_object *patcher;
    t_object *view;
    t_object *gridbox;
    t_object *hub;
    t_object *hubpatcher;
    t_object *line;
};

extern "C" {

// Registers "param_hub_window" and "param_hub_windata" (once).
ZOV_API void param_hub_window_initclass(void);
// Gives the hub class "show_window".
ZOV_API void param_hub_register_window(t_class *c);
// Opens the hub's window, or brings it forward.
ZOV_API void param_hub_show_window(t_object *hub);

}

namespace param_hub_gui {

void windata_initclass();
// Clears the grid and shows the records, each enabled as the box allows.
void windata_setrows(t_param_hub_windata *x, t_object *hubpatcher, const std::vector<t_param_object *> &rows);
void windata_enable_row(t_param_hub_windata *x, t_param_object *r);
void windata_enable_cells(t_param_hub_windata *x, t_param_object *r);
void windata_enable_all(t_param_hub_windata *x);
void windata_setdisabled(t_param_hub_windata *x, long v);
// The process-wide rectangle the next window opens at.
t_rect saved_rect();

}
