// Arrays and strings by name over plain registration.
#include "objects/data/data_objects.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

namespace {

// Looks up atom arrays in the name space "array" and string objects in "string", registers them
// there, and turns them into atom lists. The exported functions are thin pairs over shared
// helpers, which take the name space and the class to expect. The array side casts between
// t_object and t_atomarray, the string side between t_object and t_string, so the class check in
// the lookups is what makes those casts valid. A retained lookup must be paired with its release
// call, while the atom lists hand fresh memory to the caller.
t_symbol *sym_array()
{
    static t_symbol *const s = gensym("array");
    return s;
}

// The object of the class registered under name in the name space, or null.
void *registered_of_class(t_symbol *name_space, t_symbol *name, t_symbol *classname)
{
    void *o = name ? object_findregistered(name_space, name) : nullptr;
    return o && object_classname(o) == classname ? o : nullptr;
}

// Clears the flag before failing, so a caller that reads *found after an error sees 0 and not a
// stale value.
t_zov_err not_found(long *found)
{
    if (found)
        *found = 0;
    return ERR_FAILED;
}

// The result can be another object than x when the name is already taken, so callers go on with
// the returned pointer.
t_object *register_in(t_symbol *name_space, t_object *x, t_symbol **name)
{
    if (!x || !name)
        return nullptr;
    // The generated name is written back through name, which is how the caller learns it.
    if (!*name || *name == ps_)
        *name = symbol_unique();
    return static_cast<t_object *>(object_register(name_space, *name, x));
}

t_symbol *name_of_registered(t_object *x)
{
    t_symbol *name_space = nullptr;
    t_symbol *name = nullptr;
    return x && object_findregisteredbyptr(&name_space, &name, x) == ERR_NONE ? name : nullptr;
}

// The object of the class registered under name, with a reference, or null.
t_object *retained_of_class(t_symbol *name_space, t_symbol *name, t_symbol *classname)
{
    // The reference is taken before the class is known, so a mismatch has to give it back before
    // null is returned.
    auto *o = static_cast<t_object *>(name ? object_findregistered_retain(name_space, name) : nullptr);
    if (o && object_classname(o) != classname) {
        object_release(o);
        return nullptr;
    }
    return o;
}

t_zov_err release_of(t_object *x)
{
    if (!x)
        return ERR_FAILED;
    object_release(x);
    return ERR_NONE;
}

// The array's own objects stay with it: the caller frees what it gets.
long clone_nested(t_atom *av, long ac)
{
    // kept never passes i, so packing in place overwrites no unread atom. With 1, an object that
    // cannot be cloned and 3, the list becomes 1, 3 and the count 2.
    long kept = 0;
    for (long i = 0; i < ac; ++i) {
        if (av[i].a_type == ATOM_OBJECT) {
            t_object *copy = av[i].a_w.w_obj ? object_clone(static_cast<t_object *>(av[i].a_w.w_obj)) : nullptr;
            if (!copy)
                continue;
            atom_setobj(&av[i], copy);
        }
        av[kept++] = av[i];
    }
    return kept;
}

}

extern "C" {

t_zov_err arrayobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found)
{
    auto *a = static_cast<t_atomarray *>(registered_of_class(sym_array(), name, _sym_atomarray));
    if (!a)
        return not_found(found);
    // Set before ac and av are checked: a caller that passes null for them still learns whether
    // the name is registered, though the result is ERR_FAILED.
    if (found)
        *found = 1;
    if (!ac || !av)
        return ERR_FAILED;
    // An empty array, or a copy that fails, ends as a null list with count 0 and still ERR_NONE.
    long n = 0;
    t_atom *copy = nullptr;
    if (atomarray_getsize(a) > 0 && atomarray_copyatoms(a, &n, &copy) == ERR_NONE && copy)
        n = clone_nested(copy, n);
    *ac = copy ? n : 0;
    *av = copy;
    return ERR_NONE;
}

t_zov_err stringobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found)
{
    auto *s = static_cast<t_string *>(registered_of_class(_sym_string, name, _sym_string));
    if (!s)
        return not_found(found);
    if (found)
        *found = 1;
    if (!ac || !av)
        return ERR_FAILED;
    const char *text = string_getptr(s);
    auto *one = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!one)
        return ERR_NO_MEMORY;
    // A string without a text pointer becomes the empty symbol, so gensym is not called with null.
    atom_setsym(one, text ? gensym(text) : ps_);
    *ac = 1;
    *av = one;
    return ERR_NONE;
}

t_object *arrayobj_register(t_object *x, t_symbol **name)
{
    return register_in(sym_array(), x, name);
}

t_zov_err arrayobj_unregister(t_object *x)
{
    return object_unregister(x);
}

t_symbol *arrayobj_namefromptr(t_object *x)
{
    return name_of_registered(x);
}

t_object *stringobj_register(t_object *x, t_symbol **name)
{
    return register_in(_sym_string, x, name);
}

t_zov_err stringobj_unregister(t_object *x)
{
    return object_unregister(x);
}

t_symbol *stringobj_namefromptr(t_object *x)
{
    return name_of_registered(x);
}

t_atomarray *arrayobj_findregistered_retain(t_symbol *name)
{
    return reinterpret_cast<t_atomarray *>(retained_of_class(sym_array(), name, _sym_atomarray));
}

t_zov_err arrayobj_release(t_atomarray *x)
{
    return release_of(reinterpret_cast<t_object *>(x));
}

t_string *stringobj_findregistered_retain(t_symbol *name)
{
    return reinterpret_cast<t_string *>(retained_of_class(_sym_string, name, _sym_string));
}

t_zov_err stringobj_release(t_string *x)
{
    return release_of(reinterpret_cast<t_object *>(x));
}

}
