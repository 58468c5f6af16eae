// The least parameter hub: every hub message is answered, none of them
// gathers parameters; "restorefromdictionary" keeps a copy of what it was
// given and "appendtodictionary" writes it back as "parameters".
#include "parameters/parameter_hub.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>
#include <initializer_list>

namespace {

// ob stays first so that the struct and its t_object * can be cast into each other; obex is found
// through the offset given to class_obexoffset_set.
struct t_parameterhub {
    t_object ob;
    void *obex;
    t_object *patcher;
    t_dictionary *parameters; // the restored "parameters", owned
    long quicksetups;         // "quicksetup" requests received
};

t_class *s_class = nullptr;

t_symbol *key_hub()
{
    static t_symbol *s = gensym("##parameterhub##");
    return s;
}

void hub_free(t_parameterhub *x)
{
    // Unregistering the hub, before this, let its clients go.
    if (x->parameters)
        object_free(x->parameters);
}

// The last dictionary given wins: the earlier copy is freed before the new one is taken. A null
// dictionary leaves the earlier copy in place.
void hub_restorefromdictionary(t_parameterhub *x, t_dictionary *d)
{
    if (!d)
        return;
    if (x->parameters)
        object_free(x->parameters);
    // A clone leaves the caller's dictionary with the caller and gives hub_free a copy of its own
    // to free.
    x->parameters = dictionary_clone(d);
}

void hub_appendtodictionary(t_parameterhub *x, t_dictionary *d)
{
    // The target dictionary takes over what is appended to it, so it gets a fresh clone; handing
    // over x->parameters itself would give that dictionary two owners. With nothing restored, no
    // key is written.
    if (d && x->parameters)
        dictionary_appenddictionary(d, gensym("parameters"),
                                    reinterpret_cast<t_object *>(dictionary_clone(x->parameters)));
}

void *hub_none(t_parameterhub *)
{
    return nullptr;
}

void hub_ignore(t_parameterhub *, void *)
{
}

void hub_quicksetup(t_parameterhub *x)
{
    ++x->quicksetups;
}

// The class has no constructor: parameter_get_hub_for_patcher allocates the hub directly and fills
// in its patcher.
t_class *hub_class()
{
    if (s_class)
        return s_class;
    t_class *c = class_new("parameterhub", nullptr, fn_cast<method>(hub_free), sizeof(t_parameterhub), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_parameterhub, obex));
    class_addmethod(c, fn_cast<method>(hub_restorefromdictionary), "restorefromdictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
    for (const char *name : {"hasparameters", "has_gathered"})
        class_addmethod(c, fn_cast<method>(hub_none), name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_quicksetup), "quicksetup", ATOM_PRIVATE, 0);
    for (const char *name : {"logdeletions", "prunedeletions", "bogusify", "backtodefault",
                             "getvaluedictionary", "setvaluedictionary"})
        class_addmethod(c, fn_cast<method>(hub_ignore), name, ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
    return c;
}

}

extern "C" {

t_object *parameter_get_hub_for_patcher(t_object *patcher, long create)
{
    if (!patcher)
        return nullptr;
    t_object *hub = nullptr;
    // The result code is not needed, since hub starts as null and a lookup that finds nothing
    // leaves it so.
    object_obex_lookup(patcher, key_hub(), &hub);
    if (hub || !create)
        return hub;
    auto *x = static_cast<t_parameterhub *>(object_alloc(hub_class()));
    if (!x)
        return nullptr;
    x->patcher = patcher;
    object_obex_store(patcher, key_hub(), &x->ob);
    // The patcher has to be attached before the notification below, which goes out from the hub to
    // its clients; in the other order the patcher would miss it.
    object_attach_byptr_register(patcher, x, _sym_nobox);
    object_notify(x, gensym("parameter_hub_added"), patcher);
    return &x->ob;
}

long parameter_hub_quicksetup_count(t_object *hub)
{
    // Null and objects of other classes give 0, because the cast is valid just for a hub.
    return hub && object_classname(hub) == gensym("parameterhub") ? reinterpret_cast<t_parameterhub *>(hub)->quicksetups
                                                                  : 0;
}

}
