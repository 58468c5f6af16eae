// Box positions for "connect": the box list is linked, so reading position n
// walks it, and a file whose cords follow all its boxes would walk it once
// per cord. An array of the boxes answers instead, rebuilt when the list has
// changed and walking would have cost more than the rebuild.
#pragma once

#include "patcher/record/jpatcher.h"

// Every change to the patcher's box list (link, unlink, restack, swap) calls
// this, so the array never answers for a list it was not built from.
void jpatcher_boxes_changed(t_jpatcher *x);

// The box at position n of the box list, as linklist_getindex gives it (null
// out of range). Main thread, as every change to the list.
t_object *jpatcher_boxat(t_jpatcher *x, t_atom_long n);

void jpatcher_boxindex_free(t_jpatcher *x);
