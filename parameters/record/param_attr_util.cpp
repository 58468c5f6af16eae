/*
 * Fills atom buffers for attribute getters, turns atoms into symbols, and wraps the adding,
 * calling and describing of class attributes. A getter's buffer is either the caller's own, reused
 * when it is large enough, or a new sysmem one, and *ac then holds the number of atoms in it. The
 * lookups read entries from an owner's extension and answer null when the owner or the entry is
 * absent.
 */
#include "parameters/record/param_attr_util.h"

#include "parameters/record/param_object.h"

#include "core/object/classes/attr.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <string>

// With *ac 4 and n 2 the caller's buffer is kept and *ac becomes 2; with *ac 0 a zeroed buffer is
// made. At least one atom is allocated even for n 0, so a null *av means only that memory ran out.
long param_attr_room(long *ac, t_atom **av, long n)
{
    if (!ac || !av)
        return 1;
    if (*ac >= n && *av) {
        *ac = n;
        return 0;
    }
    *av = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(std::max(n, 1L)) * sizeof(t_atom)));
    *ac = *av ? n : 0;
    return *av ? 0 : 1;
}

t_zov_err param_attr_get_list(long *ac, t_atom **av, t_atom_long n, const t_atom *atoms)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    // No atoms is a success: the count becomes 0 and *av stays as the caller passed it.
    if (n <= 0 || !atoms) {
        *ac = 0;
        return ERR_NONE;
    }
    if (*ac < n || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
        if (!*av) {
            *ac = 0;
            return ERR_NO_MEMORY;
        }
    }
    // The atoms are copied flat, so an object atom still points to the same object as the source.
    std::copy(atoms, atoms + n, *av);
    *ac = static_cast<long>(n);
    return ERR_NONE;
}

// A symbol atom comes back whole; the limit applies to text made from other types. With maxchars 3
// the long 12345 becomes the symbol "123".
t_symbol *param_atom_symbol(const t_atom *a, long maxchars)
{
    if (atom_gettype(a) == ATOM_SYMBOL)
        return atom_getsym(a);
    long size = 0;
    char *text = nullptr;
    // With size 0 and a null pointer, atom_gettext allocates the text, so it is freed once it has
    // been copied.
    atom_gettext(1, a, &size, &text, 0);
    std::string s = text ? text : "";
    sysmem_freeptr(text);
    if (static_cast<long>(s.size()) > maxchars)
        s.resize(static_cast<size_t>(maxchars));
    return gensym(s.c_str());
}

t_symbol *param_atoms_symbol(long ac, const t_atom *av)
{
    if (ac <= 0 || !av)
        return gensym("");
    if (ac == 1 && atom_gettype(av) == ATOM_SYMBOL)
        return atom_getsym(av);
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, 0);
    t_symbol *s = gensym(text ? text : "");
    sysmem_freeptr(text);
    return s;
}

void param_attr_add(t_class *c, const char *name, const char *type, method get, method set)
{
    class_addattr(c, attribute_new(name, gensym(type), 0, get, set));
}

void param_attr_offset(t_class *c, const char *name, const char *type, method get, method set, size_t offset)
{
    class_addattr(c, attr_offset_new(name, gensym(type), 0, get, set, static_cast<long>(offset)));
}

t_zov_err param_attr_call_set(void *owner, t_object *attr, long ac, t_atom *av)
{
    auto *a = reinterpret_cast<t_attr *>(attr);
    if (!a || !a->set)
        return ERR_FAILED;
    return fn_cast<t_zov_err (*)(void *, t_attr *, long, t_atom *)>(a->set)(owner, a, ac, av);
}

t_zov_err param_attr_call_get(void *owner, t_object *attr, long *ac, t_atom **av)
{
    auto *a = reinterpret_cast<t_attr *>(attr);
    if (!a || !a->get)
        return ERR_FAILED;
    return fn_cast<t_zov_err (*)(void *, t_attr *, long *, t_atom **)>(a->get)(owner, a, ac, av);
}

t_param_object *param_record_of(const void *owner)
{
    static t_symbol *const key = gensym("_parameter");
    t_object *r = nullptr;
    // The class check comes before the cast, so another kind of object under this key yields null.
    if (!owner || object_obex_lookup(const_cast<void *>(owner), key, &r) != ERR_NONE || !param_object_is(r))
        return nullptr;
    return reinterpret_cast<t_param_object *>(r);
}

t_object *param_owner_box(const void *owner)
{
    t_object *box = nullptr;
    if (!owner || object_obex_lookup(const_cast<void *>(owner), _sym_pound_B, &box) != ERR_NONE)
        return nullptr;
    return box;
}

void param_class_attr_text(t_class *c, const char *name, const char *key, const char *text)
{
    t_atom a;
    atom_setsym(&a, gensym(text));
    class_attr_addattr_atoms(c, gensym(name), key, _sym_symbol, 0, 1, &a);
}

void param_class_attr_long(t_class *c, const char *name, const char *key, long v)
{
    t_atom a;
    atom_setlong(&a, v);
    class_attr_addattr_atoms(c, gensym(name), key, _sym_long, 0, 1, &a);
}
