// Drops onto patchers and boxes: the drag messages of the patcher and box
// classes, the drop actions each offers and the handlers that carry them
// out.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

#include <string>

extern "C" {

// Class-registration hooks: "jpatcher", and "jbox" for every box class.
void jpatcher_register_drag(t_class *c);
void jbox_register_drag(t_class *c);

// Adds the drop actions for the drag and answers whether it is accepted.
long jpatcher_acceptsdrag(t_object *patcher, t_object *drag, t_object *view);
// Whether a locked patcher would take the drag once unlocked.
long jpatcher_couldacceptdrag(t_object *patcher, t_object *drag);

// URLs dragged onto a patcher are not taken: 0 for every drag.
long jpatcher_wantsdrag_url(t_object *patcher, t_object *drag);

}

// The prefix, a space, then each item's name as box text (paths conformed,
// names with spaces in double quotes), each followed by a space.
std::string jpatcher_drag_format_args(t_object *drag, const char *prefix);

// The handlers' registration and the actions the box drops share.
void jpatcher_drag_handlers_register(t_class *c);
