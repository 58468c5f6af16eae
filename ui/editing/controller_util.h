// Small helpers shared by the controller's recording messages.
#pragma once

#include "ui/editing/undo_records.h"

#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/symbol.h"

#include <vector>

namespace zov_editing {

// Neither undoing nor redoing: edits record themselves.
inline bool recording(t_jpatchercontroller *x)
{
    return !x->manager->undoing && !x->manager->redoing;
}

inline t_object *resolve_ref(t_jpatchercontroller *x, t_atom *ref)
{
    return x->patcher && ref ? jpatcher_boxfromatom(x->patcher, ref) : nullptr;
}

// A new moniker of the object (the atom's owner frees it).
inline t_atom moniker_atom(t_jpatchercontroller *x, t_object *obj)
{
    t_atom a;
    atom_setobj(&a, jpatcher_monikerforobject(x->patcher, obj));
    return a;
}

// The references as atoms a recording may keep: monikers for objects
// (monikers are copied), symbols as they are.
std::vector<t_atom> recorded_references(t_jpatchercontroller *x, long count, t_atom *refs);

// The list rule of the recorders: the open command's do list appends, any
// other list takes the invocation at its front.
inline void list_place(t_jpatchercontroller *x, t_invocation_list *list, t_invocation *inv)
{
    if (!inv)
        return;
    if (x->open && list == x->open->dolist)
        list->items.push_back(inv);
    else
        list->items.push_front(inv);
}

inline void *result_of(t_ptr_int v)
{
    return reinterpret_cast<void *>(v);
}

}
