/*
 * Builds the small records that lists and drags use as entries, and registers their class.
 * Creating one registers the class if needed, instantiates it by name with blank fields and then
 * fills in the three symbols given. Name queries arrive as messages, while the drag role is an
 * attribute with its own getter. An entry borrows what it points to: the class has no free method,
 * so freeing an entry releases none of it.
 */
#include "browsers/objectinfo.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/refpage.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstdio>

namespace {

t_class *s_class = nullptr;

void *objectinfo_alloc()
{
    auto *x = static_cast<t_objectinfo *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->name = x->name_space = x->kind = x->digest = x->displayname = x->link = nullptr;
    x->marked = 1;
    x->classinfo = nullptr;
    x->dragrole = nullptr;
    x->record = nullptr;
    return x;
}

void objectinfo_getname(t_objectinfo *x, t_symbol **name)
{
    if (name)
        *name = x->name ? x->name : _sym_nothing;
}

void objectinfo_refpagename(t_objectinfo *x, char *text)
{
    // The caller's buffer must hold REFPAGENAME_BUFSIZE bytes; a longer name is cut to fit, and a
    // missing one gives an empty string.
    if (text)
        std::snprintf(text, REFPAGENAME_BUFSIZE, "%s", x->name ? x->name->s_name : "");
}

// No value without a role, so drop targets see none.
t_zov_err objectinfo_dragrole_get(t_objectinfo *x, void *, long *ac, t_atom **av)
{
    if (!x->dragrole) {
        *ac = 0;
        return ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setsym(*av, x->dragrole);
    *ac = 1;
    return ERR_NONE;
}

}

void objectinfo_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("obc_objectinfo", fn_cast<method>(objectinfo_alloc), nullptr, sizeof(t_objectinfo),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(objectinfo_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(objectinfo_getname), "getmsgname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(objectinfo_refpagename), "refpagename", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("dragrole", _sym_symbol, 0, fn_cast<method>(objectinfo_dragrole_get), nullptr,
                                     static_cast<long>(offsetof(t_objectinfo, dragrole))));
    class_register(_sym_nobox, c);
    s_class = c;
}

t_objectinfo *objectinfo_new(t_symbol *name, t_symbol *name_space, t_symbol *kind)
{
    // Registering on demand frees callers from any start-up order; later calls stop at the guard.
    objectinfo_initclass();
    auto *x = static_cast<t_objectinfo *>(object_new(_sym_nobox, gensym("obc_objectinfo")));
    if (!x)
        return nullptr;
    x->name = name;
    x->name_space = name_space;
    x->kind = kind;
    return x;
}
