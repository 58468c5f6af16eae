// A patcher view for the mapping tests: it answers the mapping mode and the
// learning focus as a patcher view does, and logs what it is told.
#pragma once

#include "zov/types.h"

#include <string>
#include <vector>

namespace zov_test {

struct mapping_view {
    t_object ob;
    t_object *patcher;               // while linked
    t_object *focus;                 // the learning focus box
    std::vector<std::string> *log;   // "mappingenabled 1 midi r g b a", "setlearningfocusbox", ...
    long repaints;                   // "repaintlearningfocusbox" calls
};

// Linked to the patcher; free it before the patcher.
mapping_view *mapping_view_new(t_object *patcher);
void mapping_view_free(mapping_view *v);

}
