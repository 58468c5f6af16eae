// Least parameter hub: it holds no parameters yet, so it never reports a
// gathering and only counts the quick set-ups a load asks of it.
#include "parameters/param_hub.h"

#include "core/object/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <initializer_list>

namespace {

// ob has to stay the first field, because the hub is handed out as a t_object * and cast back to
// this struct when the count is read.
struct t_param_hub {
    t_object ob;
    t_object *patcher;
    long quicksetups;
};

// Null until hub_class has registered the class; hub_new allocates from it, so hub_class has to
// run before any hub is made.
t_class *s_hub_class = nullptr;

// Lookup and store both take their key from here, and the static keeps the symbol after the first
// call.
t_symbol *hub_key()
{
    static t_symbol *s = gensym("##parameterhub##");
    return s;
}

// The patcher comes in as the first argument atom and is kept as a plain pointer; with no
// arguments it is null.
void *hub_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_param_hub *>(object_alloc(s_hub_class));
    if (x) {
        x->patcher = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
        x->quicksetups = 0;
    }
    return x;
}

void *hub_has_gathered(t_param_hub *)
{
    return nullptr;
}

void hub_quicksetup(t_param_hub *x)
{
    ++x->quicksetups;
}

void *hub_hasparameters(t_param_hub *)
{
    return nullptr;
}

void hub_ignore(t_param_hub *) {}

t_class *hub_class()
{
    if (s_hub_class)
        return s_hub_class;
    t_class *c = class_new("parameterhub", fn_cast<method>(hub_new), nullptr, sizeof(t_param_hub), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(hub_has_gathered), "has_gathered", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_quicksetup), "quicksetup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_hasparameters), "hasparameters", ATOM_PRIVATE, 0);
    for (const char *name : {"bogusify", "backtodefault", "logdeletions", "prunedeletions"})
        class_addmethod(c, fn_cast<method>(hub_ignore), name, ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_hub_class = c;
    return c;
}

}

extern "C" {

t_object *parameter_get_hub_for_patcher(t_object *patcher, long create)
{
    if (!patcher)
        return nullptr;
    t_object *hub = nullptr;
    if (object_obex_lookup(patcher, hub_key(), &hub) == ERR_NONE && hub)
        return hub;
    if (!create)
        return nullptr;
    // The class must be registered before object_new_typed can find it by its name in the nobox
    // name space; repeated calls return early.
    hub_class();
    t_atom a;
    atom_setobj(&a, patcher);
    hub = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("parameterhub"), 1, &a));
    if (!hub)
        return nullptr;
    // Stored under the key that the lookup above uses, so the next call for this patcher returns
    // the same hub instead of making a second one.
    object_obex_store(patcher, hub_key(), hub);
    object_attach_byptr_register(patcher, hub, _sym_nobox);
    object_notify(patcher, gensym("parameter_hub_added"), patcher);
    return hub;
}

long parameter_hub_quicksetup_count(t_object *hub)
{
    // The class name is checked before the cast, so null or an object of another class gives 0.
    return hub && object_classname(hub) == gensym("parameterhub") ? reinterpret_cast<t_param_hub *>(hub)->quicksetups
                                                                  : 0;
}

// The list is not looked at, so the answer is 0 for any argument, null included.
long snapshotlist_initial_restore(t_object *)
{
    return 0;
}

}
