// The "projectview" box: a project's items as a tree of category headers
// and item rows, asking its "model" (a project) everything by message.
#pragma once

#include "zov/jbox.h"
#include "zov/types.h"

class ProjectViewComponent;

struct t_projectview {
    t_jbox box;
    ProjectViewComponent *component; // while a patcher view shows the box
    t_object *model;
    t_symbol *dragrole;
    t_symbol *name;
    t_object *watchedview;
    t_symbol *filtertext;
};

extern "C" {

ZOV_API void projectview_initclass(void);

}

// The row height of items in every project view (24 at start).
double projectview_itemheight();
