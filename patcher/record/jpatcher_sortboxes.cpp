// Sorting box atoms by a comparison, and the position comparisons.
#include "patcher/record/jpatcher_layout.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/linklist.h"
#include "zov/object.h"

namespace {

using compare_fn = long (*)(t_jbox *, t_jbox *);

// Sorting many boxes reads only the records, never an attribute.
const t_rect &patching(const t_jbox *b)
{
    return b->b_patching_rect;
}

const t_rect &presentation(const t_jbox *b)
{
    return b->b_presentation_rect;
}

// Casts the typed comparison to the generic method pointer that the list's sort takes.
long sort_by(t_object *patcher, long count, t_atom *atoms, compare_fn fn)
{
    return jpatcher_sortboxes(patcher, count, atoms, fn_cast<method>(fn));
}

// Called for each item in list order; the cursor is shared through its address, so every call
// fills the next atom.
void *write_atom(void *item, t_atom **at)
{
    atom_setobj((*at)++, item);
    return nullptr;
}

}

extern "C" {

long jbox_cmpfn_patching_rect_leftright(t_jbox *a, t_jbox *b)
{
    return patching(a).x <= patching(b).x;
}

long jbox_cmpfn_patching_rect_rightleft(t_jbox *a, t_jbox *b)
{
    return patching(a).x > patching(b).x;
}

long jbox_cmpfn_presentation_rect_leftright(t_jbox *a, t_jbox *b)
{
    return presentation(a).x <= presentation(b).x;
}

long jbox_cmpfn_presentation_rect_rightleft(t_jbox *a, t_jbox *b)
{
    return presentation(a).x > presentation(b).x;
}

long jbox_cmpfn_patching_rect_topbottom(t_jbox *a, t_jbox *b)
{
    return patching(a).y <= patching(b).y;
}

long jbox_cmpfn_patching_rect_bottomtop(t_jbox *a, t_jbox *b)
{
    return patching(a).y > patching(b).y;
}

long jbox_cmpfn_presentation_rect_topbottom(t_jbox *a, t_jbox *b)
{
    return presentation(a).y <= presentation(b).y;
}

long jbox_cmpfn_presentation_rect_bottomtop(t_jbox *a, t_jbox *b)
{
    return presentation(a).y > presentation(b).y;
}

// The list's merge sort takes the earlier element whenever compare says
// so: "<=" comparisons keep ties in input order, ">" ones reverse them.
long jpatcher_sortboxes(t_object *patcher, long count, t_atom *atoms, method compare)
{
    // Missing arguments give -1, while a run too short to need sorting succeeds with 0 and is left
    // untouched.
    if (!patcher || !atoms || !compare)
        return -1;
    if (count < 2)
        return 0;
    linklist *list = linklist_new_readonly(1);
    if (!list)
        return -1;
    // The list only borrows the boxes, so freeing it below leaves them alive.
    linklist_flags(list, CONTAINER_FLAG_REF);
    // Atoms that hold no object, or a null one, do not enter the list and so drop out of the
    // result.
    for (long i = 0; i < count; ++i)
        if (atom_gettype(atoms + i) == ATOM_OBJECT && atom_getobj(atoms + i))
            linklist_append(list, atom_getobj(atoms + i));
    // With A and B at x 10 and C at x 5, given as A, B, C, left to right yields C, A, B and right
    // to left yields B, A, C.
    linklist_sort(list, compare);
    t_atom *at = atoms;
    linklist_funall(list, fn_cast<method>(write_atom), &at);
    // The caller's count does not change, so the slots freed by dropped atoms become null objects.
    // With five atoms of which two were dropped, the cursor stops at index 3 and slots 3 and 4 are
    // nulled.
    while (at < atoms + count)
        atom_setobj(at++, nullptr);
    object_free(list);
    return 0;
}

long jpatcher_sortboxes_byxpos_sym(t_object *patcher, t_symbol *rectname, long ascending, long count, t_atom *atoms)
{
    // Any name other than the patching rectangle's selects the presentation rectangle; no error is
    // reported for an unknown one.
    const bool p = rectname == _sym_patching_rect;
    if (ascending)
        return sort_by(patcher, count, atoms,
                       p ? jbox_cmpfn_patching_rect_leftright : jbox_cmpfn_presentation_rect_leftright);
    return sort_by(patcher, count, atoms,
                   p ? jbox_cmpfn_patching_rect_rightleft : jbox_cmpfn_presentation_rect_rightleft);
}

long jpatcher_sortboxes_byypos_sym(t_object *patcher, t_symbol *rectname, long ascending, long count, t_atom *atoms)
{
    // The same rule as for x: every other name means the presentation rectangle.
    const bool p = rectname == _sym_patching_rect;
    if (ascending)
        return sort_by(patcher, count, atoms,
                       p ? jbox_cmpfn_patching_rect_topbottom : jbox_cmpfn_presentation_rect_topbottom);
    return sort_by(patcher, count, atoms,
                   p ? jbox_cmpfn_patching_rect_bottomtop : jbox_cmpfn_presentation_rect_bottomtop);
}

}
