// A patcher view as the inspector controller sees one, for tests: a
// selection, its patcher, a holder, visibility and lock, and a log of the
// messages and commands it is sent.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace zov_test {

// A patcher view as the controller sees one: a selection, its patcher, a
// holder, visibility and lock, and a log of what it is asked.
struct test_view {
    // The header comes first so that the view can be handed to the object calls as a t_object.
    t_object ob;
    void *obex;
    // Pointers, because object_alloc hands out memory without running C++ constructors; new_view
    // makes both vectors and view_free deletes them.
    std::vector<t_object *> *selection;
    std::vector<std::string> *log;
    t_object *patcher;
    t_object *holder;
    t_object *owner;
    // Like patcher, owner and locked, this is read and set as an attribute straight at its offset,
    // while holder is reached only through the getholder message.
    t_atom_long visible;
    t_atom_long locked;
};

// Hands out a new block on each call and keeps no pointer to it, so freeing it is left to the
// caller. An incoming buffer in av is ignored and overwritten. With nothing selected, the count is
// 0 and av is null.
inline t_zov_err selection_get(test_view *v, t_object *, long *ac, t_atom **av)
{
    *ac = static_cast<long>(v->selection->size());
    *av = *ac ? static_cast<t_atom *>(sysmem_newptr(*ac * static_cast<long>(sizeof(t_atom)))) : nullptr;
    for (long i = 0; i < *ac; ++i)
        atom_setobj(*av + i, (*v->selection)[static_cast<size_t>(i)]);
    return ERR_NONE;
}

// Replaces the whole selection; a count of 0 just clears it and never touches av. The objects are
// held as bare pointers and are not owned, so they must outlive their place in the selection.
inline t_zov_err selection_set(test_view *v, t_object *, long ac, t_atom *av)
{
    v->selection->clear();
    for (long i = 0; i < ac; ++i)
        v->selection->push_back(static_cast<t_object *>(atom_getobj(av + i)));
    return ERR_NONE;
}

// Answers both as return value and through out, which may be null, so either way of asking works.
inline void *view_getholder(test_view *v, t_object **out)
{
    if (out)
        *out = v->holder;
    return v->holder;
}

// Logs the message's own name whatever the caller passes.
template <const char *name>
void view_log(test_view *v)
{
    v->log->push_back(name);
}

// Arrays with static storage, because a string literal cannot be a template argument. The same
// array names the message when the class is made and is what view_log records.
inline constexpr char k_commandupdate[] = "commandupdate", k_refreshtoolbars[] = "refreshtoolbars",
                      k_closesidebar[] = "closesidebar", k_opendrawer[] = "opendrawerwithpatcherview";

// The view is its own root, so a search for the root view ends here.
inline void *view_root(test_view *v)
{
    return v;
}

// Undo and redo share this handler, and the logged symbol tells them apart.
inline long view_command(test_view *v, t_symbol *s, long, t_atom *, t_atom *)
{
    v->log->push_back(s->s_name);
    return 1;
}

inline long view_enabled(test_view *, t_symbol *)
{
    return 1;
}

// Frees the two containers but not the selected objects. A log pointer taken from the view is dead
// after this.
inline void view_free(test_view *v)
{
    delete v->selection;
    delete v->log;
}

// The class is made on the first call and reused after that. The vectors are set before the view
// is registered, so it is complete by then, and a unique name lets several views exist side by
// side. The caller frees it with object_free.
inline test_view *new_view(t_object *patcher, t_object *holder)
{
    static t_class *s_viewclass = nullptr;
    if (!s_viewclass) {
        t_class *c = class_new("inspecttestview", nullptr, fn_cast<method>(view_free), sizeof(test_view), nullptr, 0);
        class_obexoffset_set(c, offsetof(test_view, obex));
        class_addattr(c, attribute_new("selectedboxes", gensym("object"), 0, fn_cast<method>(selection_get),
                                       fn_cast<method>(selection_set)));
        class_addattr(c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_view, patcher))));
        class_addattr(c, attr_offset_new("owner", gensym("object"), 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_view, owner))));
        // The first letter picks the field: 'v' means visible and anything else locked, so a
        // further name in this list needs an offset of its own.
        for (const char *name : {"visible", "locked"})
            class_addattr(c, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr,
                                             name[0] == 'v' ? static_cast<long>(offsetof(test_view, visible))
                                                            : static_cast<long>(offsetof(test_view, locked))));
        class_addmethod(c, fn_cast<method>(view_getholder), "getholder", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_root), "rootpatcherview", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_log<k_commandupdate>), k_commandupdate, ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_log<k_refreshtoolbars>), k_refreshtoolbars, ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_log<k_closesidebar>), k_closesidebar, ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_log<k_opendrawer>), k_opendrawer, ATOM_PRIVATE, 0);
        for (const char *name : {"undo", "redo"})
            class_addcommand(c, fn_cast<method>(view_command), fn_cast<method>(view_enabled), nullptr, name);
        class_register(gensym("nobox"), c);
        s_viewclass = c;
    }
    auto *v = static_cast<test_view *>(object_alloc(s_viewclass));
    v->selection = new std::vector<t_object *>;
    v->log = new std::vector<std::string>;
    v->patcher = patcher;
    v->holder = holder;
    v->visible = 1;
    object_register(gensym("nobox"), symbol_unique(), v);
    return v;
}

// Goes through the attribute, so selection_set does the work and copies the pointers out before
// the local atoms disappear. An empty list passes a count of 0 and clears the selection.
inline void select(test_view *v, const std::vector<t_object *> &objects)
{
    std::vector<t_atom> a(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        atom_setobj(&a[i], objects[i]);
    object_attr_setvalueof(v, gensym("selectedboxes"), static_cast<long>(a.size()), a.data());
}

}
