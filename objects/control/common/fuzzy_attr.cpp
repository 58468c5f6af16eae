/*
 * Keeps the "fuzzy" attribute in two forms: the atom as the user gave it and the tolerance worked
 * out from it. Both are written together, so they agree after a successful set and stay as they
 * were after a refused one. A class adds the attribute through fuzzy_class_addattr with its own
 * setter.
 */
#include "objects/control/common/fuzzy_attr.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"
#include "zov/utils.h"

void fuzzy_value_init(fuzzy_value *v)
{
    atom_setfloat(&v->fuzzy, 0.);
    v->tolerance = 0.;
}

t_zov_err fuzzy_value_set(fuzzy_value *v, long ac, const t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // An integer is kept as an integer atom while the tolerance is its float value: 1 gives 1.0.
    if (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT) {
        v->fuzzy = av[0];
        v->tolerance = atom_getfloat(&av[0]);
        return ERR_NONE;
    }
    // Symbols are interned, so comparing pointers is enough; the lookup by name runs once.
    static t_symbol *const epsilon = gensym("epsilon");
    if (av[0].a_type == ATOM_SYMBOL && av[0].a_w.w_sym == epsilon) {
        v->fuzzy = av[0];
        v->tolerance = 1e-6;
        return ERR_NONE;
    }
    return ERR_FAILED;
}

void fuzzy_class_addattr(t_class *c, long offset, method setter)
{
    t_symbol *name = gensym("fuzzy");
    // The caller's offset leads to the fuzzy_value inside its object; adding the offset of fuzzy
    // makes the attribute read the atom, not the tolerance.
    class_addattr(c, attr_offset_new("fuzzy", gensym("atom"), 0, nullptr, setter,
                                     offset + static_cast<long>(offsetof(fuzzy_value, fuzzy))));
    class_attr_addattr_parse(c, name, "default", gensym("atom"), 0, "0.");
    t_atom label;
    atom_setsym(&label, gensym_tr("Fuzzy floating-point comparison epsilon"));
    class_attr_addattr_atoms(c, name, "label", gensym("symbol"), 0, 1, &label);
}
