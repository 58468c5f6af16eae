// Dictionary values in outgoing messages: value objects go by name, lists
// that hold objects are made safe or packed into one new array.
#include "objects/data/value_kind.h"
#include "zov/dataobj.h"

#include "core/object/messages/outlet_atoms.h"
#include "zov/outlet.h"
#include "zov/registration.h"

#include <vector>

using namespace dataobj;

namespace {

// Sends atoms out of an outlet so that dictionaries, arrays and strings travel as a pair of
// namespace and name. All entry points lead to dictobj_outlet_atoms_prefix_ext, which picks a form
// by the count and the first atom; an empty prefix is treated as none.
t_symbol *no_empty(t_symbol *prefix)
{
    return prefix && prefix != gensym("") ? prefix : nullptr;
}

long send_plain(void *out, t_symbol *prefix, long ac, t_atom *av)
{
    return outlet_atoms_prefix(out, prefix, static_cast<short>(ac), av);
}

// One value by its name, registered under a unique one when it has none.
long send_by_name(void *out, t_symbol *prefix, t_object *o, t_symbol *name_space)
{
    // Holds the object through the send, in case a receiver lets go of it meanwhile.
    object_retain(o);
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, o) != ERR_NONE) {
        // The new name stays registered after the send, so a receiver can still look it up later.
        ns = name_space;
        name = symbol_unique();
        object_register(ns, name, o);
    }
    t_atom pair[2];
    atom_setsym(pair, ns);
    atom_setsym(pair + 1, name);
    // With a prefix the pair follows it as selector; without one it goes out as a two-atom list.
    long r = prefix ? outlet_anything(out, prefix, 2, pair) : outlet_atoms(out, 2, pair);
    object_release(o);
    return r;
}

}

extern "C" {

t_zov_err dictobj_outlet_atoms_prefix_ext(void *out, t_symbol *prefix, long argc, t_atom *argv, long legacy)
{
    if (!out)
        return ERR_FAILED;
    prefix = no_empty(prefix);
    if (argc == 1 && argv && argv[0].a_type == ATOM_OBJECT) {
        t_object *o = object_of(argv);
        kind k = kind_of(o);
        if (k != kind::none) {
            send_by_name(out, prefix, o, name_space_of(k));
            return ERR_NONE;
        }
        // The flags are applied to a copy, so the caller's atom is unchanged.
        t_atom safe = argv[0];
        dictobj_atom_safety_flags(&safe, 0);
        send_plain(out, prefix, 1, &safe);
        return ERR_NONE;
    }
    if (argc >= 2 && argv && argv[0].a_type == ATOM_OBJECT) {
        if (legacy) {
            // Legacy keeps the list as separate atoms, again on copies.
            std::vector<t_atom> copies(argv, argv + argc);
            for (t_atom &a : copies)
                dictobj_atom_safety_flags(&a, 1);
            send_plain(out, prefix, argc, copies.data());
        } else {
            // Otherwise the whole list goes out as one array atom.
            t_atom one;
            atom_setobj(&one, atomarray_new(argc, argv));
            dictobj_atom_safety_flags(&one, 1);
            send_plain(out, prefix, 1, &one);
        }
        return ERR_NONE;
    }
    send_plain(out, prefix, argc, argv);
    return ERR_NONE;
}

t_zov_err dictobj_outlet_atoms_prefix(void *out, t_symbol *prefix, long argc, t_atom *argv)
{
    return dictobj_outlet_atoms_prefix_ext(out, prefix, argc, argv, 0);
}

t_zov_err dictobj_outlet_atoms(void *out, long argc, t_atom *argv)
{
    return dictobj_outlet_atoms_prefix_ext(out, nullptr, argc, argv, 0);
}

}
