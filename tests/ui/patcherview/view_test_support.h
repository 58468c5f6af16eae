// What the patcher view's tests share: the editor's start (views may be
// unlocked), reading an attribute's numbers, and a listener that records
// which attributes of what it is attached to changed.
#pragma once

#include "tests/ui/ui_services_fixture.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/x_errors.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace zov_test {

// The kernel in the editor's flags (the development program's unless
// given), the message loop, the patcher, view and window classes; first
// thing in a test program.
inline void editor_views_init(long flags = 0x20)
{
    kernel_init(flags);
    ui_services_init();
    ignore_x_errors();
    zov_patcher_init();
    patcherview_initclass();
    jwind_initclass();
}

// A view of the patcher that no window holds.
inline t_object *windowless_view(t_object *patcher)
{
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setsym(av + 1, gensym(""));
    return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
}

// The attribute's values as numbers (empty when it cannot be read).
inline std::vector<double> attr_numbers(t_object *o, const char *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(o, gensym(attr), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

// Records the names of the attributes whose change it hears.
struct attr_listener {
    t_object ob;
    std::vector<std::string> *changed;
};

inline void *attr_listener_notify(attr_listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == _sym_attr_modified)
        x->changed->push_back(static_cast<t_symbol *>(object_method(data, _sym_getname))->s_name);
    return nullptr;
}

// A listener attached to the object; freed with attr_listener_free.
inline attr_listener *attr_listener_new(t_object *heard)
{
    static t_class *c = [] {
        t_class *k = class_new("pvtest_attrlistener", nullptr, nullptr, sizeof(attr_listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(attr_listener_notify), "notify", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<attr_listener *>(object_alloc(c));
    x->changed = new std::vector<std::string>;
    if (heard)
        object_attach_byptr_register(x, heard, _sym_nobox);
    return x;
}

inline void attr_listener_free(attr_listener *x)
{
    delete x->changed;
    object_free(x);
}

}
