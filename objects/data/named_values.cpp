// The registries of named arrays, strings and dictionaries: thin wrappers
// over the object registry, one name space per kind.
#include "zov/dataobj.h"

#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

// Looked up once, on first use, and kept for later calls.
t_symbol *space_array()
{
    static t_symbol *const s = gensym("array");
    return s;
}

// Common path of the three register functions. The registry's answer is returned without a class
// check and may be another object than x, so callers should go on with the result.
void *register_in(t_symbol *name_space, void *x, t_symbol **name)
{
    if (!x || !name)
        return nullptr;
    // A made-up name is written back through name, which is how the caller learns it.
    if (!*name || *name == gensym(""))
        *name = symbol_unique();
    return object_register(name_space, *name, x);
}

// The name space found is dropped, so a name is reported whichever name space x is registered in.
t_symbol *name_of(void *x)
{
    t_symbol *name_space = nullptr;
    t_symbol *name = nullptr;
    return x && object_findregisteredbyptr(&name_space, &name, x) == ERR_NONE ? name : nullptr;
}

// The value of the class registered under name, with a reference, or null.
void *retained(t_symbol *name_space, t_symbol *name, t_symbol *classname)
{
    auto *o = static_cast<t_object *>(name ? object_findregistered_retain(name_space, name) : nullptr);
    // The lookup has already added a reference, which must be given back here because the caller
    // gets only null.
    if (o && object_classname(o) != classname) {
        object_release(o);
        return nullptr;
    }
    return o;
}

// Lookup, retain, clone, release: the value cannot vanish while it is copied.
void *cloned(t_symbol *name_space, t_symbol *name, t_symbol *classname)
{
    auto *o = static_cast<t_object *>(retained(name_space, name, classname));
    if (!o)
        return nullptr;
    t_object *copy = object_clone(o);
    // Gives back the lookup's reference whether or not the clone succeeded; the copy belongs to
    // the caller.
    object_release(o);
    return copy;
}

t_zov_err release(void *x)
{
    if (!x)
        return ERR_FAILED;
    object_release(static_cast<t_object *>(x));
    return ERR_NONE;
}

// Unlike retained, this leaves the reference count alone on a mismatch, as the pointer it checks
// came without a reference to give back.
template <typename T>
T *of_class(void *o, t_symbol *classname)
{
    return o && object_classname(o) == classname ? static_cast<T *>(o) : nullptr;
}

}

extern "C" {

// Accepts and returns a general object, so the array name space can hold objects of classes other
// than atomarray.
t_object *arrayobj_register(t_object *x, t_symbol **name)
{
    return static_cast<t_object *>(register_in(space_array(), x, name));
}

t_zov_err arrayobj_unregister(t_object *x)
{
    return object_unregister(x);
}

t_atomarray *arrayobj_findregistered_retain(t_symbol *name)
{
    // The name space is "array" but the class asked for is atomarray; an object of another class
    // registered under this name gives null.
    return static_cast<t_atomarray *>(retained(space_array(), name, _sym_atomarray));
}

t_zov_err arrayobj_release(t_atomarray *x)
{
    return release(x);
}

t_atomarray *arrayobj_findregistered_clone(t_symbol *name)
{
    return static_cast<t_atomarray *>(cloned(space_array(), name, _sym_atomarray));
}

t_symbol *arrayobj_namefromptr(t_object *x)
{
    return name_of(x);
}

t_object *stringobj_register(t_object *x, t_symbol **name)
{
    return static_cast<t_object *>(register_in(_sym_string, x, name));
}

t_zov_err stringobj_unregister(t_object *x)
{
    return object_unregister(x);
}

t_string *stringobj_findregistered_retain(t_symbol *name)
{
    // For strings one symbol serves both as name space and as required class.
    return static_cast<t_string *>(retained(_sym_string, name, _sym_string));
}

t_zov_err stringobj_release(t_string *x)
{
    return release(x);
}

t_string *stringobj_findregistered_clone(t_symbol *name)
{
    return static_cast<t_string *>(cloned(_sym_string, name, _sym_string));
}

t_symbol *stringobj_namefromptr(t_object *x)
{
    return name_of(x);
}

t_dictionary *dictobj_register(t_dictionary *d, t_symbol **name)
{
    // Null here can also mean that the name already belongs to an object of another class.
    return of_class<t_dictionary>(register_in(_sym_dictionary, d, name), _sym_dictionary);
}

t_zov_err dictobj_unregister(t_dictionary *d)
{
    return object_unregister(d);
}

t_dictionary *dictobj_findregistered_retain(t_symbol *name)
{
    return static_cast<t_dictionary *>(retained(_sym_dictionary, name, _sym_dictionary));
}

t_zov_err dictobj_release(t_dictionary *d)
{
    return release(d);
}

t_dictionary *dictobj_findregistered_clone(t_symbol *name)
{
    // The clone carries no registration made here; a caller who wants it named must register it.
    return static_cast<t_dictionary *>(cloned(_sym_dictionary, name, _sym_dictionary));
}

t_symbol *dictobj_namefromptr(t_dictionary *d)
{
    return name_of(d);
}

}
