// Which attribute cells of a record the Parameters window shows.
#include "parameters/record/param_object.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

bool named(t_symbol *attr, const char *name)
{
    return std::strcmp(attr->s_name, name) == 0;
}

bool one_of(t_symbol *attr, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (named(attr, n))
            return true;
    return false;
}

// An attribute of the owner's value attribute that its class hides.
bool hidden_by_value_attr(t_param_object *x, t_symbol *attr)
{
    // An owner without a value attribute, or a value attribute without this attribute, hides
    // nothing.
    t_object *va = param_object_get_valueof(x);
    if (!va || !object_attr_get(va, attr))
        return false;
    if (object_attr_attr_getlong(va, attr, gensym("invisible")))
        return true;
    // A missing "inspector" does not hide the cell; only one that is present and 0 does.
    if (object_attr_attr_get(va, attr, gensym("inspector")) && !object_attr_attr_getlong(va, attr, gensym("inspector")))
        return true;
    return object_attr_getdisabled(va, attr) != 0;
}

// A stored value whose first atom is an object is not shown as text.
bool value_is_object(t_param_object *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    bool object = false;
    // Starting from a null pointer lets the getter allocate the atoms, which are freed below
    // whether or not the call succeeded.
    if (object_attr_getvalueof(x, gensym("parameter_zovval"), &ac, &av) == ERR_NONE && ac > 0)
        object = atom_gettype(av) == ATOM_OBJECT;
    if (av)
        sysmem_freeptr(av);
    return object;
}

} // namespace

// The order of the tests matters. The type, modulation mode, info, annotation name and units cells
// are answered from the record alone, before the owner's value attribute is asked, so hiding them
// there has no effect here.
extern "C" long param_object_display_enabled(t_param_object *x, t_symbol *attr)
{
    if (!x || !attr || x->parameter_bogus || named(attr, "parameter_mapping_index"))
        return 0;
    const int32_t type = x->parameter_type;
    // The range test relies on the numeric types lying next to each other, from PARAM_TYPE_FLOAT
    // to PARAM_TYPE_ENUM.
    const bool numeric = type >= PARAM_TYPE_FLOAT && type <= PARAM_TYPE_ENUM;
    if (named(attr, "parameter_type"))
        return x->parameter_type_enable != 0 && x->parameter_type_enable != 3;
    if (named(attr, "parameter_modmode"))
        return type == PARAM_TYPE_FLOAT || type == PARAM_TYPE_INT;
    if (named(attr, "parameter_info") || named(attr, "parameter_annotation_name"))
        return numeric;
    if (named(attr, "parameter_units"))
        return type == PARAM_TYPE_FLOAT || type == PARAM_TYPE_INT ||
               (type == PARAM_TYPE_ENUM && x->parameter_unitstyle == 9);
    if (hidden_by_value_attr(x, attr))
        return 0;
    // Numeric records show every cell not refused above. The lists below narrow file and blob
    // records, and any other type shows nothing.
    if (numeric)
        return 1;
    const bool valued = named(attr, "parameter_initial") || named(attr, "parameter_zovval");
    if (type == PARAM_TYPE_FILE) {
        if (!one_of(attr, {"parameter_longname", "parameter_order", "parameter_linknames", "parameter_zovval",
                           "parameter_initial_enable", "parameter_initial"}))
            return 0;
    } else if (type == PARAM_TYPE_BLOB) {
        if (!one_of(attr, {"parameter_shortname", "parameter_longname", "parameter_order", "parameter_linknames",
                           "parameter_zovval", "parameter_invisible", "parameter_initial_enable",
                           "parameter_initial", "parameter_path"}))
            return 0;
    } else {
        return 0;
    }
    // The stored value is fetched only for the two value cells, since reading it may allocate. A
    // file record whose value starts with a dictionary thus hides "parameter_zovval" but still
    // shows "parameter_order".
    return valued && value_is_object(x) ? 0 : 1;
}
