// The cords that start or end at each box, so that a change to one box
// visits its own cords rather than every cord of the patcher.
#pragma once

#include "patcher/record/jpatcher.h"
#include "patcher/cords/jpatchline.h"

#include <vector>

// The cords whose source or destination is the box, in cord-list order
// (newest first), each once. A copy: the caller may change the cords.
std::vector<t_jpatchline *> jpatcher_cords_at(t_jpatcher *x, t_object *box);

// Every cord of the box gets the update a moved or resized end needs.
void jpatcher_update_cords_at(t_jpatcher *x, t_object *box);

// Called whenever the cord list or the ends of a cord in it change.
void jpatcher_cordindex_drop(t_jpatcher *x);

// Frees the index with its patcher.
void jpatcher_cordindex_free(t_jpatcher *x);
