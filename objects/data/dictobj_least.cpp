// Named dictionaries over plain registration.
#include "objects/data/dictobj_least.h"

#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

// Compares the class name before casting, so null and objects of other classes both come out as
// null.
t_dictionary *as_dictionary(void *o)
{
    return o && object_classname(o) == _sym_dictionary ? static_cast<t_dictionary *>(o) : nullptr;
}

}

extern "C" {

t_dictionary *dictobj_register(t_dictionary *d, t_symbol **name)
{
    if (!d || !name)
        return nullptr;
    // The generated name is stored in *name before registration, so the caller can read it
    // afterwards.
    if (!*name || *name == ps_)
        *name = symbol_unique();
    // The registry may answer with an object other than d, so its class is checked before the
    // cast.
    return as_dictionary(object_register(_sym_dictionary, *name, d));
}

t_zov_err dictobj_unregister(t_dictionary *d)
{
    return object_unregister(d);
}

t_dictionary *dictobj_findregistered_retain(t_symbol *name)
{
    void *o = object_findregistered_retain(_sym_dictionary, name);
    t_dictionary *d = as_dictionary(o);
    // The lookup already took a reference; without this release an object of another class would
    // leak, as the caller only sees null.
    if (o && !d)
        object_release(static_cast<t_object *>(o));
    return d;
}

t_zov_err dictobj_release(t_dictionary *d)
{
    if (!d)
        return ERR_FAILED;
    object_release(&d->d_obj);
    return ERR_NONE;
}

t_dictionary *dictobj_findregistered_clone(t_symbol *name)
{
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d)
        return nullptr;
    t_dictionary *c = dictionary_clone(d);
    // The reference is held until the copy is done, and given back even when cloning yields null.
    dictobj_release(d);
    return c;
}

t_symbol *dictobj_namefromptr(t_dictionary *d)
{
    t_symbol *name_space = nullptr;
    t_symbol *name = nullptr;
    return object_findregisteredbyptr(&name_space, &name, d) == ERR_NONE ? name : nullptr;
}

}
