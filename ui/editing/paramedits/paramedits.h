// What the snapshot, bank, group and mapping edits share.
#pragma once

#include "ui/editing/controller_util.h"
#include "ui/editing/undo_records.h"

#include "zov/class.h"

#include <initializer_list>
#include <vector>

namespace zov_editing {

// The message's result as the messages hand it back.
inline void *as_result(long v)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

// A new invocation of the controller; it owns the objects in the atoms.
inline t_invocation *controller_invocation(t_jpatchercontroller *x, const char *message, std::vector<t_atom> atoms)
{
    return invocation_new(&x->ob, gensym(message), static_cast<long>(atoms.size()), atoms.data());
}

// The recorded pair: the undo at the front of the undo list, the do at the
// end of the do list.
inline void record_undo(t_jpatchercontroller *x, t_invocation *undo)
{
    if (x->open && undo)
        x->open->undolist->items.push_front(undo);
}
inline void record_do(t_jpatchercontroller *x, t_invocation *redo)
{
    if (x->open && redo)
        x->open->dolist->items.push_back(redo);
}

// The box named by a reference: a moniker, a box id or an object.
inline t_object *ref_object(t_jpatchercontroller *x, t_atom *a)
{
    if (t_object *o = resolve_ref(x, a))
        return o;
    return atom_gettype(a) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
}

// The box's moniker as an atom, or the empty symbol for an object that
// names no box of the patcher (an invocation must not free it).
inline t_atom box_moniker_or_empty(t_jpatchercontroller *x, t_object *box)
{
    t_atom a;
    t_dictionary *m = box && x->patcher ? jpatcher_monikerforobject(x->patcher, box) : nullptr;
    if (m)
        atom_setobj(&a, m);
    else
        atom_setsym(&a, gensym(""));
    return a;
}

void register_snapshot_messages(t_class *c);
void register_bank_messages(t_class *c);
void register_group_messages(t_class *c);
void register_mapping_messages(t_class *c);

}
