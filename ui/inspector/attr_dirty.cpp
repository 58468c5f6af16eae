// Whether an attribute differs from its class's default, by the defaults
// file of the search path.
#include "core/object/classes/attr_args.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Large enough to absorb the rounding of a 32-bit float: 0.1 stored that way is about 1.5e-9 off
// the double.
constexpr double kFloatTolerance = 1e-7;

// Read once it is found; until then every call looks again.
t_dictionary *class_defaults()
{
    // Held for the rest of the run and lent to callers, who must not free it. Atoms read from it
    // are lent as well.
    static t_dictionary *defaults = nullptr;
    if (defaults)
        return defaults;
    char name[2048] = "transform-defaults.json";
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return nullptr;
    t_dictionary *d = nullptr;
    if (dictionary_read(name, path, &d) == ERR_NONE)
        defaults = d;
    else if (d)
        object_free(d);
    return defaults;
}

// Matches 'u' and exactly nine digits, such as u123456789.
bool unique_symbol(const t_atom *a)
{
    if (atom_gettype(a) != ATOM_SYMBOL)
        return false;
    const char *s = atom_getsym(a)->s_name;
    if (s[0] != 'u' || std::strlen(s) != 10)
        return false;
    for (int i = 1; i < 10; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

bool numeric(const t_atom *a)
{
    return atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT;
}

// A string default becomes its symbol in place, for the next comparison.
bool differs(t_atom *def, const t_atom *value)
{
    if (atom_gettype(def) == ATOM_OBJECT && object_classname(atom_getobj(def)) == gensym("string"))
        atom_setsym(def, gensym(string_getptr(static_cast<t_string *>(atom_getobj(def)))));
    if (atom_gettype(def) == ATOM_FLOAT) {
        // A long is a number too; anything else is not a float's equal.
        if (!numeric(value))
            return true;
        return std::fabs(atom_getfloat(def) - atom_getfloat(value)) > kFloatTolerance;
    }
    // This default stands for a generated name, so a value of that form counts as unchanged
    // whatever its digits.
    if (atom_gettype(def) == ATOM_SYMBOL && atom_getsym(def) == gensym("##uniqueid##"))
        return !unique_symbol(value);
    // Reached with a long default, so the comparison is exact: default 1 against 1.00000001
    // differs, while default 1.0 would accept it above.
    if (numeric(def) && numeric(value))
        return atom_getfloat(def) != atom_getfloat(value);
    return !atom_equal(def, value);
}

}

extern "C" {

long object_attr_getdirty(t_object *x, t_symbol *attrname)
{
    auto *attr = x ? reinterpret_cast<t_attr *>(object_attr_get(x, attrname)) : nullptr;
    // An attribute that was not touched is at its default, so the defaults file is not needed.
    if (!attr || !(attr->flags & ATTR_FLAG_TOUCHED))
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, attrname, &ac, &av) != ERR_NONE || ac <= 0) {
        sysmem_freeptr(av);
        return 0;
    }
    // A touched attribute counts as changed unless a comparison proves otherwise. It stays 1 if it
    // is frozen, if there is no defaults file, if its class or name is not listed, or if the
    // number of atoms differs.
    long dirty = 1;
    t_dictionary *defaults = class_defaults();
    t_object *forclass = nullptr;
    long dc = 0;
    t_atom *dv = nullptr;
    // Looks up the class, then the attribute inside it; each test relies on the ones before it. dv
    // belongs to the defaults and is not freed, while av is this function's own and is freed on
    // every way out.
    if (object_attr_frozen(x, attrname) || !defaults
        || dictionary_getdictionary(defaults, object_classname(x), &forclass) != ERR_NONE || !forclass
        || dictionary_getatoms(reinterpret_cast<t_dictionary *>(forclass), attrname, &dc, &dv) != ERR_NONE
        || dc == 0 || dc != ac) {
        sysmem_freeptr(av);
        return dirty;
    }
    dirty = 0;
    // Stops at the first atom that differs.
    for (long i = 0; i < ac && !dirty; ++i)
        dirty = differs(dv + i, av + i) ? 1 : 0;
    sysmem_freeptr(av);
    return dirty;
}

}
