#include "patcher/record/jpatcher_boxindex.h"

#include "zov/linklist.h"

#include <algorithm>
#include <cassert>
#include <vector>

struct t_jpatcher_boxindex {
    t_atom_long serial = -1; // the box serial the array was built at, -1 none
    const linklist *list = nullptr;
    std::vector<t_object *> boxes; // back to front, as the list
    t_atom_long walkserial = -1;   // the box serial `walked` counts for
    t_atom_long walked = 0;        // steps walked by index since that change
};

namespace {

bool current(const t_jpatcher_boxindex &ix, const t_jpatcher *x, t_atom_long size)
{
    return ix.serial == x->p_boxserial && ix.list == x->p_boxes && static_cast<t_atom_long>(ix.boxes.size()) == size;
}

// A removal waiting for a walk of the list to end leaves an empty slot that
// still counts as a position; the items alone cannot show where, so such a
// list is read by index until the walk has swept it.
bool rebuild(t_jpatcher_boxindex &ix, t_jpatcher *x, t_atom_long size)
{
    ix.boxes.resize(static_cast<size_t>(size));
    if (linklist_makearray(x->p_boxes, reinterpret_cast<void **>(ix.boxes.data()), size) != size) {
        ix.boxes.clear();
        ix.serial = -1;
        ix.walked = 0;
        return false;
    }
    ix.serial = x->p_boxserial;
    ix.list = x->p_boxes;
    return true;
}

// Reading by index while the list keeps changing (boxes and cords
// interleaved) stays cheap when positions are near an end; the array is
// built once those walks add up to a rebuild's cost.
bool worth_rebuilding(t_jpatcher_boxindex &ix, const t_jpatcher *x, t_atom_long n, t_atom_long size)
{
    if (ix.walkserial != x->p_boxserial) {
        ix.walkserial = x->p_boxserial;
        ix.walked = 0;
    }
    ix.walked += std::min(n, size - 1 - n);
    return ix.walked >= size;
}

}

void jpatcher_boxes_changed(t_jpatcher *x)
{
    if (x)
        ++x->p_boxserial;
}

t_object *jpatcher_boxat(t_jpatcher *x, t_atom_long n)
{
    linklist *list = x ? x->p_boxes : nullptr;
    if (!list)
        return nullptr;
    t_atom_long size = linklist_getsize(list);
    if (n < 0 || n >= size)
        return nullptr;
    if (!x->p_boxindex)
        x->p_boxindex = new t_jpatcher_boxindex;
    t_jpatcher_boxindex &ix = *x->p_boxindex;
    if (!current(ix, x, size) && (!worth_rebuilding(ix, x, n, size) || !rebuild(ix, x, size)))
        return static_cast<t_object *>(linklist_getindex(list, n));
    t_object *box = ix.boxes[static_cast<size_t>(n)];
    // A change to the list that did not bump the serial shows here.
    assert(box == linklist_getindex(list, n));
    return box;
}

void jpatcher_boxindex_free(t_jpatcher *x)
{
    delete x->p_boxindex;
    x->p_boxindex = nullptr;
}
