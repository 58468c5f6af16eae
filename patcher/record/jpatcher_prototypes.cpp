// Class prototypes: the default values a box dictionary is filled with
// before the object reads it, from the class's attributes or, while a
// patcher is creating a box, from that patcher's own object defaults.
#include "patcher/record/jpatcher_prototypes.h"

#include "patcher/record/jpatcher_internal.h"
#include "patcher/styles/objectdefaults.h"

#include "core/object/classes/attr_pending.h"
#include "core/object/classes/object_attr.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_dictionary *existing_prototype(t_class *c)
{
    return static_cast<t_dictionary *>(class_extra_lookup(c, _sym_prototype));
}

// The prototype a box of the class made now starts from.
t_dictionary *creation_prototype(t_class *c)
{
    // Whatever #P is bound to must pass jpatcher_cast before it is asked. A patcher that answers
    // getoverriddenprototype with null falls back to the class prototype as well.
    auto *creator = static_cast<t_object *>(sym("#P")->s_thing);
    if (jpatcher_cast(creator))
        if (auto *own = static_cast<t_dictionary *>(object_method(creator, sym("getoverriddenprototype"), c)))
            return own;
    return existing_prototype(c);
}

// A file saved without the modern interface gets a class's legacy defaults.
bool legacy_default(t_class *c, t_symbol *key, t_atom *out, t_atomarray **made)
{
    if (jpatcher_dictionary_modernui(nullptr))
        return false;
    long ac = 0;
    t_atom *av = nullptr;
    // The value buffer may be set even when there is nothing usable in it, so this path frees it
    // too.
    if (!class_attr_get(c, key) || class_attr_attr_getvalueof(c, key, sym("legacydefault"), &ac, &av) != ERR_NONE ||
        ac < 1) {
        if (av)
            sysmem_freeptr(av);
        return false;
    }
    // A single value is handed over as it is. Several are wrapped in an atomarray that out points
    // to, and made passes that array to the caller, who must free it once done with out.
    if (ac == 1) {
        *out = *av;
    } else {
        *made = atomarray_new(ac, av);
        atom_setobj(out, *made);
    }
    sysmem_freeptr(av);
    return true;
}

}

extern "C" {

// Fills the class prototype from the attributes' own declarations. A "default" wins over a
// "defaultname", and an attribute with neither is skipped. The old entry is deleted before the new
// one goes in, so a second run replaces values instead of adding to them.
long class_buildprototype(t_class *c)
{
    if (!c || !c->c_attributes)
        return 0;
    static t_symbol *const defaultname = sym("defaultname");
    for (const auto &[name, attr] : class_attr_entries(c)) {
        // Asked without making the attribute's declared attributes.
        bool has_default = attr && attr_attr_present(attr, _sym_default);
        t_symbol *source = has_default ? _sym_default : defaultname;
        if (!attr || (!has_default && !attr_attr_present(attr, source)))
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        if (class_attr_attr_getvalueof(c, name, source, &ac, &av) == ERR_NONE && ac > 0)
            if (t_dictionary *proto = dictionary_prototypefromclass(c)) {
                // One value is stored as an atom, as the JSON reader stores it.
                dictionary_deleteentry(proto, name);
                if (ac == 1)
                    dictionary_appendatom(proto, name, av);
                else
                    dictionary_appendatoms(proto, name, ac, av);
            }
        if (av)
            sysmem_freeptr(av);
        // Attributes whose value came through "defaultname" are also registered with the object
        // defaults.
        if (source != _sym_default)
            defaults_register(c, attr);
    }
    return 0;
}

// The result belongs to the caller and is marked read-only. A null class, or one with no prototype
// yet, gives an empty dictionary, not null.
t_dictionary *class_cloneprototype(t_class *c)
{
    t_dictionary *proto = c ? existing_prototype(c) : nullptr;
    t_dictionary *copy = proto ? dictionary_clone(proto) : dictionary_new();
    if (copy)
        dictionary_readonly(copy, 1);
    return copy;
}

// Keys already in d keep their values; just the missing ones are filled in. The return value is 0
// on every path, so it tells nothing about success.
long dictionary_copyunique_defaults(t_dictionary *d, t_class *c)
{
    t_dictionary *proto = d && c ? creation_prototype(c) : nullptr;
    if (!proto)
        return 0;
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(proto, &n, &keys) != ERR_NONE)
        return 0;
    for (long i = 0; i < n; ++i) {
        t_symbol *key = keys[i];
        if (key == sym("#P") || dictionary_hasentry(d, key))
            continue;
        t_atom value;
        t_atomarray *made = nullptr;
        if (!legacy_default(c, key, &value, &made))
            dictionary_getatom(proto, key, &value);
        // An object value is cloned, so that d does not share it with the prototype. This also
        // covers a legacy default of several values: d receives the clone, and the temporary array
        // is freed below.
        if (atom_gettype(&value) == ATOM_OBJECT) {
            auto *o = static_cast<t_object *>(atom_getobj(&value));
            t_object *copy = o ? object_clone(o) : nullptr;
            if (!copy)
                cpost("dictionary_copyunique_defaults_cb: non-clonable entity for key %s; class is %s", key->s_name,
                      o ? object_classname(o)->s_name : "<NULL>");
            atom_setobj(&value, copy);
        }
        dictionary_appendatom(d, key, &value);
        if (made)
            object_free(made);
    }
    dictionary_freekeys(proto, n, keys);
    return 0;
}

}
