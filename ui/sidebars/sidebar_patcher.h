// What the side bars' windows share: a patcher of their own that they build
// their display in, and the view of it that they hand out (a new view
// replaces the last one).
#pragma once

#include "ui/patcherview/patcherview.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

/** A locked, unscrolled "jpatcher" made from the attributes, on the
    inspector's background and attached to the owner; null when none is
    made. */
inline t_object *sidebar_patcher_new(void *owner, t_dictionary *attrs)
{
    t_atom a;
    atom_setobj(&a, attrs);
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &a));
    if (!p)
        return nullptr;
    jcolor_linkcolor(p, gensym("inspector_background"), gensym("locked_bgcolor"));
    jpatcher_set_locked(p, 1);
    object_attr_setlong(p, gensym("enablehscroll"), 0);
    object_attr_setlong(p, gensym("enablevscroll"), 0);
    object_attach_byptr_register(owner, p, _sym_nobox);
    return p;
}

/** Frees the owner's last view, then makes a new view of the patcher
    (windowless when asked), attached to the owner, which becomes its
    "owner"; null when none is made. */
inline t_object *sidebar_view_replace(t_object *owner, t_object *&view, t_object *patcher, bool windowless)
{
    if (t_object *old = view) {
        view = nullptr;
        object_detach_byptr(owner, old);
        object_free(old);
    }
    t_object *v = patcher ? patcherview_new_of(patcher, windowless) : nullptr;
    if (!v)
        return nullptr;
    view = v;
    object_attach_byptr_register(owner, v, _sym_nobox);
    object_attr_setobj(v, gensym("owner"), owner);
    return v;
}
