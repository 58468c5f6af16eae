// Snippet files dragged onto a patcher: whether the patcher takes the
// snippet's kind, and pasting it at the drop point.
#pragma once

#include "zov/types.h"

extern "C" {

// Whether the dragged snippet file may be dropped on the patcher; the
// answer for the same patcher and name is remembered until another one.
long jpatcher_wantsdrag_snippet(t_object *patcher, t_object *drag);
// Pastes the snippet file (a full path) 10 up and 10 left of the drop point
// through the patcher's controller bound to the view meanwhile.
void jpatcher_snippet_drop(t_object *patcher, t_object *drag, long item, t_object *view, const char *filename);

}
