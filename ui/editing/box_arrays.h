// Helpers of the box queries: the boxes to search, the rectangle a view
// reads and compacting an array in place.
#pragma once

#include "zov/atom.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

#include <vector>

namespace zov_editing {

// A copy of the atoms, or every box of the patcher for a count of 0.
std::vector<t_atom> box_array(t_object *patcher, long count, t_atom *atoms);
// "presentation_rect" for a view in presentation, else "patching_rect".
t_symbol *rectname_for_view(t_object *view);
// A positive overlap both ways, and a first rectangle of positive size.
bool rects_overlap(const t_rect &a, const t_rect &b);

// Moves the boxes that keep(box) accepts to the front, in order, and lowers
// the count.
template <typename Keep>
void keep_boxes(t_atom *atoms, long *count, Keep keep)
{
    long n = 0;
    for (long i = 0; i < *count; ++i)
        if (keep(static_cast<t_object *>(atom_getobj(atoms + i))))
            atoms[n++] = atoms[i];
    *count = n;
}

}
