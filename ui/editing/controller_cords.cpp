// The cord messages, applied at once: nothing is recorded yet.
#include "ui/editing/controller_messages.h"
#include "ui/editing/undo_records.h"

#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/jpatcher_api.h"
#include "zov/dispatch.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/registration.h"

#include <vector>

namespace {

// Only a cord of this patcher is freed: a stray or stale object is skipped.
bool is_own_cord(t_object *patcher, t_object *cord)
{
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
        if (l == cord)
            return true;
    return false;
}

}

namespace zov_editing {

void *removelines_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher)
        return nullptr;
    // Resolved first: freeing one cord must not change what the next names.
    std::vector<t_object *> cords;
    for (long i = 0; i < ac; ++i)
        if (t_object *c = jpatcher_boxfromatom(x->patcher, av + i); c && is_own_cord(x->patcher, c))
            cords.push_back(c);
    for (t_object *c : cords)
        if (is_own_cord(x->patcher, c))
            object_free(c);
    return nullptr;
}

void *completeconnection_message(t_jpatchercontroller *, t_symbol *, long ac, t_atom *av)
{
    if (ac < 3 || atom_gettype(av) != ATOM_OBJECT || atom_gettype(av + 1) != ATOM_OBJECT ||
        atom_gettype(av + 2) != ATOM_LONG)
        return reinterpret_cast<void *>(-1);
    auto *cord = static_cast<t_object *>(atom_getobj(av));
    if (!cord)
        return reinterpret_cast<void *>(-1);
    return object_method(cord, gensym("completeconnection"), atom_getobj(av + 1),
                         reinterpret_cast<void *>(static_cast<t_ptr_int>(atom_getlong(av + 2))));
}

}
