// Whether atoms can be a colour, and which entry of a pasted attribute
// dictionary an attribute takes.
#include "core/object/classes/object_attr.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

bool numeric(const t_atom *a)
{
    return atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT;
}

// A long and a float stand in for each other.
bool same_kind(const t_atom *a, const t_atom *b)
{
    // So a 3 may be pasted where 3.5 stands, but not a symbol.
    return (numeric(a) && numeric(b)) || atom_gettype(a) == atom_gettype(b);
}

// Judges atoms against the attribute's present value, nowv. The colour test comes first because a
// colour that supports dynamic colours takes an entry whatever its length, while the other kinds
// need the present count.
bool fits(t_object *x, t_symbol *attrname, long ac, t_atom *av, long nowc, t_atom *nowv)
{
    if (object_attr_attr_getsym(x, attrname, gensym("style")) == gensym("rgba"))
        return (atoms_could_be_rgba(ac, av) && ac == nowc) || object_attr_dynamiccolor_supported(x, attrname);
    if (ac != nowc)
        return false;
    // A switch takes a long no greater than 1; the float 1.0 is refused, though it would match by
    // kind below.
    if (ac == 1 && object_attr_attr_getsym(x, attrname, gensym("style")) == gensym("onoff"))
        return atom_gettype(av) == ATOM_LONG && atom_getlong(av) <= 1;
    for (long i = 0; i < ac; ++i)
        if (!same_kind(av + i, nowv + i))
            return false;
    return true;
}

}

extern "C" {

long atoms_could_be_rgba(long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return 0;
    // Just the first four atoms are judged, and further ones do not matter here. 0.5 0.5 0.5 1
    // passes, 255 0 0 1 fails on its first atom.
    for (int i = 0; i < 4; ++i) {
        if (!numeric(av + i))
            return 0;
        const double v = atom_getfloat(av + i);
        if (v < 0 || v > 1)
            return 0;
    }
    return 1;
}

// Works in two passes: an entry with the attribute's own name wins, and without one the first
// entry that fits is taken. Returns the setter's result for that entry, or -1 if none was taken.
long dictionary_applyattributes(t_dictionary *d, t_object *x, t_symbol *attrname)
{
    if (!d || !x || !attrname)
        return -1;
    long nkeys = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &nkeys, &keys);
    // A fill is spread over several attributes whose names begin with the same text. Such entries
    // are set along the way but do not count as the match, so the second pass can still run after
    // them.
    const bool fill = object_attr_getfill(x, attrname) != 0;
    const size_t prefix = std::strlen(attrname->s_name);
    long result = -1;
    bool done = false;
    for (long k = 0; k < nkeys && !done; ++k) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, keys[k], &ac, &av) != ERR_NONE)
            continue;
        if (keys[k] == attrname) {
            result = object_attr_setvalueof_ext(x, attrname, ac, av);
            done = true;
        } else if (fill && std::strncmp(keys[k]->s_name, attrname->s_name, prefix) == 0) {
            object_attr_setvalueof_ext(x, keys[k], ac, av);
        }
    }
    if (!done) {
        long nowc = 0;
        t_atom *nowv = nullptr;
        // The present value is the yardstick for fits. The atoms are this function's to free,
        // which happens once after the loop, on a match or not.
        object_attr_getvalueof(x, attrname, &nowc, &nowv);
        for (long k = 0; k < nkeys; ++k) {
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(d, keys[k], &ac, &av) != ERR_NONE || !fits(x, attrname, ac, av, nowc, nowv))
                continue;
            result = object_attr_setvalueof_ext(x, attrname, ac, av);
            break;
        }
        sysmem_freeptr(nowv);
    }
    // The keys are used by both passes, so they are released last.
    dictionary_freekeys(d, nkeys, keys);
    return result;
}

}
