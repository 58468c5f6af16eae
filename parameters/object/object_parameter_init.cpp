// A new owner's first parameter settings: the init info made with the
// object, the class prototype's and the saved ones, applied to the record
// in a fixed order when it is made.
#include "zov/parameter.h"

#include "parameters/hub/param_hub.h"
#include "parameters/object/object_parameter_settings.h"
#include "parameters/object/param_link.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>

namespace {

// Collects the settings an owner starts with and applies them to its new record.
// object_parameter_init_flags runs first and leaves an init info dictionary in the owner's obex.
// When the record is made, param_settings_apply merges the saved settings, the class prototype and
// that init info into one dictionary, applies the entries whose order matters, then the rest, and
// frees it. The saved settings and the init info are taken out of their stores on the way, so each
// is used once.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *initinfo_key()
{
    static t_symbol *const s = gensym("_parameter_initinfo");
    return s;
}

// A null dictionary or a missing key gives null, so callers can chain lookups without testing each
// step.
t_dictionary *sub_dictionary(t_dictionary *d, const char *key)
{
    t_object *sub = nullptr;
    if (!d || dictionary_getdictionary(d, sym(key), &sub) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(sub);
}

t_dictionary *class_prototype_settings(t_class *c)
{
    return sub_dictionary(c ? dictionary_prototypefromclass(c) : nullptr, "##parameter_prototype##");
}

bool get_long(t_dictionary *d, const char *key, t_atom_long *v)
{
    return d && dictionary_getlong(d, sym(key), v) == ERR_NONE;
}

// Stores the 0 that object_parameter_mappable_get reads, and hides the attribute on this owner
// alone, not on its class.
void hide_mappable(t_object *owner)
{
    object_obex_storelong(owner, sym("parameter_mappable"), 0);
    object_attr_addattr_parse(owner, sym("parameter_mappable"), "invisible", _sym_long, 0, "1");
}

// Copies the entries of src that dst lacks.
void add_missing(t_dictionary *dst, t_dictionary *src)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(src, &n, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        // Entries already in dst win. With parameter_type_enable 2 in dst, and 0 plus a
        // parameter_mmin of 5 in src, dst keeps the 2 and gains only the 5.
        if (dictionary_hasentry(dst, keys[i]))
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        // One atom stays an atom: read as a list, a name would not be one.
        if (dictionary_getatoms(src, keys[i], &ac, &av) == ERR_NONE && ac == 1)
            dictionary_appendatom(dst, keys[i], av);
        else if (ac > 1)
            dictionary_appendatoms(dst, keys[i], ac, av);
    }
    if (keys)
        dictionary_freekeys(src, n, keys);
}

// Applies key's atoms as the record attribute of that name and drops it.
bool apply_and_drop(t_param_object *x, t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    // A missing or empty entry leaves the record alone and returns false, which is how
    // param_settings_apply learns that no type was given. An applied entry is dropped so that the
    // last loop there does not set it a second time.
    if (dictionary_getatoms(d, sym(key), &ac, &av) != ERR_NONE || ac <= 0)
        return false;
    param_object_set_attr(x, key, ac, av);
    dictionary_deleteentry(d, sym(key));
    return true;
}

bool mapping_overlay_enables()
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == 16 && ec->ec_flags == 4096)
            return true;
    return false;
}

// The owner's range link: a "##parameter_minmax##" attribute whose two
// values become the record's range while "##parameter_hasminmax##" is on.
void apply_range_link(t_param_object *x, t_object *owner, bool typed)
{
    if (!object_attr_get(owner, sym("##parameter_minmax##")))
        return;
    // The overlay may switch the link on only when no source gave a type; a given type leaves the
    // switch as the owner has it.
    if (!typed && mapping_overlay_enables())
        object_attr_setlong(owner, sym("##parameter_hasminmax##"), 1);
    if (!object_attr_getlong(owner, sym("##parameter_hasminmax##")))
        return;
    // A zero count and null pointer ask for a new array, which is freed below even if it holds too
    // few values. With atoms 0 and 127, parameter_mmin becomes 0 and parameter_mmax 127.
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(owner, sym("##parameter_minmax##"), &ac, &av) == ERR_NONE && ac >= 2) {
        param_object_set_attr(x, "parameter_mmin", 1, av);
        param_object_set_attr(x, "parameter_mmax", 1, av + 1);
    }
    if (av)
        sysmem_freeptr(av);
    // Reads the type set just before by param_settings_apply, so this must not run ahead of
    // parameter_type.
    if (x->parameter_type != PARAM_TYPE_ENUM)
        return;
    long n = 0;
    t_atom *items = nullptr;
    if (param_link_enum_items(owner, &n, &items) == ERR_NONE && n > 0)
        param_object_set_attr(x, "parameter_enum", n, items);
    if (items)
        sysmem_freeptr(items);
}

void apply_value(t_param_object *x, t_dictionary *r)
{
    double real = 0;
    double linear = 0;
    if (dictionary_getfloat(r, sym("parameter_zovval"), &real) == ERR_NONE) {
        double lo = param_object_parameter_do_mmin_get(x);
        double hi = param_object_parameter_do_mmax_get(x);
        // The stored value is held to the range before conversion: with limits 0 and 127, a stored
        // 200 becomes 127 and -5 becomes 0. The limits, exponent and range link must therefore be
        // in place already. Without a stored value, both fields become 0.
        linear = param_object_real2linear(x, std::max(lo, std::min(real, hi)));
        dictionary_deleteentry(r, sym("parameter_zovval"));
    }
    x->parameter_dovaval = linear;
    x->parameter_automation_value = linear;
}

} // namespace

// The settings a new record takes, in the order the setters need them.
void param_settings_apply(t_param_object *x, t_object *owner)
{
    // Sources are merged by rank: saved settings first, then the class prototype, then the init
    // info, each filling only gaps. The prototype is cloned when nothing was saved, because r is
    // emptied and freed below and the class still needs its own copy.
    t_dictionary *r = object_parameter_process_obex(owner);
    if (t_dictionary *proto = class_prototype_settings(object_class(owner))) {
        if (r)
            add_missing(r, proto);
        else
            r = dictionary_clone(proto);
    }
    if (!r)
        r = dictionary_new();
    t_object *info = nullptr;
    if (object_obex_lookup(owner, initinfo_key(), &info) == ERR_NONE && info) {
        auto *d = reinterpret_cast<t_dictionary *>(info);
        add_missing(r, d);
        t_atom_long enable = -1, type = -1;
        // The exception to that rank: an init info with a type and an enable of 0 or 3 replaces
        // both entries, even saved ones. object_parameter_init_flags writes 0 for flag bit 1 and 3
        // for a blob on a class without CLASS_FLAG_PARAMETER.
        if (get_long(d, "parameter_type_enable", &enable) && (enable == 0 || enable == 3) &&
            get_long(d, "parameter_type", &type)) {
            dictionary_deleteentry(r, sym("parameter_type_enable"));
            dictionary_deleteentry(r, sym("parameter_type"));
            dictionary_appendlong(r, sym("parameter_type_enable"), enable);
            dictionary_appendlong(r, sym("parameter_type"), type);
        }
        // Taken out of the obex before it is freed, so the owner is not left holding a dead
        // pointer.
        object_obex_chuck(owner, initinfo_key());
        object_free(info);
    }

    // The type comes before the range and the range before the value, since apply_range_link reads
    // the type and apply_value reads the limits.
    apply_and_drop(x, r, "parameter_type_enable");
    bool typed = apply_and_drop(x, r, "parameter_type");
    apply_and_drop(x, r, "parameter_mmin");
    apply_and_drop(x, r, "parameter_mmax");
    apply_and_drop(x, r, "parameter_exponent");
    apply_range_link(x, owner, typed);
    apply_value(x, r);

    t_symbol *longname = nullptr;
    if (dictionary_getsym(r, sym("parameter_longname"), &longname) == ERR_NONE && longname) {
        x->parameter_longname = longname;
        param_hub_renamed(x);
        dictionary_deleteentry(r, sym("parameter_longname"));
    }
    apply_and_drop(x, r, "parameter_linknames");
    apply_and_drop(x, r, "parameter_initial_enable");
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(r, &n, &keys) == ERR_NONE) {
        // These go in dictionary order, so a setting that depends on another must be applied above
        // instead.
        for (long i = 0; i < n; ++i)
            dictionary_getattribute(r, keys[i], keys[i], &x->ob);
        if (keys)
            dictionary_freekeys(r, n, keys);
    }
    object_free(r);

    // With no type from any source, an owner whose range link is on becomes a float parameter if
    // its class has CLASS_FLAG_PARAMETER; every other one becomes a blob.
    if (!typed) {
        bool float_link = (object_class(owner)->c_flags & CLASS_FLAG_PARAMETER) &&
                          object_attr_get(owner, sym("##parameter_hasminmax##")) &&
                          object_attr_getlong(owner, sym("##parameter_hasminmax##"));
        param_object_set_attr_long(x, "parameter_type", float_link ? PARAM_TYPE_FLOAT : PARAM_TYPE_BLOB);
    }
}

extern "C" {

t_zov_err object_parameter_init_flags(t_object *owner, long type, long flags)
{
    if (!owner || !object_obex_enforce(owner))
        return ERR_FAILED;
    // Once the record exists the init info would come too late to be read, so nothing is stored.
    if (param_record_of(owner))
        return ERR_NONE;
    // The saved value is restored by the parameter system, not as a plain attribute.
    if (auto *box = static_cast<t_dictionary *>(sym("#D")->s_thing)) {
        t_dictionary *saved = sub_dictionary(box, "saved_object_attributes");
        dictionary_deleteentry(saved ? saved : box, sym("valueof"));
    }
    t_dictionary *d = dictionary_new();
    if (type != -1)
        dictionary_appendlong(d, sym("parameter_type"), type);
    t_class *c = object_class(owner);
    bool capable = c->c_flags & CLASS_FLAG_PARAMETER;
    if (flags & 1) {
        dictionary_appendlong(d, sym("parameter_type_enable"), 0);
        if (type == PARAM_TYPE_BLOB)
            hide_mappable(owner);
    } else if (capable || type == PARAM_TYPE_BLOB) {
        // A class with CLASS_FLAG_PARAMETER gets 2, even for a blob; a blob on another class gets
        // 3 and is hidden from mapping. With neither, no enable entry is written and the setting
        // is left to the other sources.
        dictionary_appendlong(d, sym("parameter_type_enable"), capable ? 2 : 3);
        t_atom_long proto_enable = -1;
        if (!capable || (get_long(class_prototype_settings(c), "parameter_type_enable", &proto_enable) &&
                         proto_enable == 3))
            hide_mappable(owner);
    }
    object_obex_store(owner, initinfo_key(), reinterpret_cast<t_object *>(d));
    return ERR_NONE;
}

t_zov_err object_parameter_init(t_object *owner, long type)
{
    return object_parameter_init_flags(owner, type, 0);
}

t_zov_err object_parameter_alloc(t_object *owner)
{
    return object_parameter_init_flags(owner, -1, 0);
}

t_dictionary *object_parameter_process_obex(t_object *owner)
{
    if (!owner)
        return nullptr;
    t_object *saved = nullptr;
    if (object_obex_lookup(owner, sym("saved_attribute_attributes"), &saved) != ERR_NONE || !saved) {
        t_object *box = param_owner_box(owner);
        if (box && box != owner)
            object_obex_lookup(box, sym("saved_attribute_attributes"), &saved);
    }
    auto *d = reinterpret_cast<t_dictionary *>(saved);
    t_dictionary *valueof = sub_dictionary(d, "valueof");
    if (!valueof)
        return nullptr;
    // Removed from the saved dictionary but not freed: the caller now owns it, and a second call
    // finds nothing and returns null.
    dictionary_chuckentry(d, sym("valueof"));
    t_atom_long speedlim = -1;
    long ac = 0;
    t_atom *av = nullptr;
    // Only a single integer 0 is changed, to 1.0. A float 0.0 or an integer 5 stays as saved.
    if (dictionary_getatoms(valueof, sym("parameter_speedlim"), &ac, &av) == ERR_NONE && ac == 1 &&
        atom_gettype(av) == ATOM_LONG && get_long(valueof, "parameter_speedlim", &speedlim) && speedlim == 0) {
        dictionary_deleteentry(valueof, sym("parameter_speedlim"));
        dictionary_appendfloat(valueof, sym("parameter_speedlim"), 1.0);
    }
    return valueof;
}

t_zov_err object_parameter_dictionary_process(t_object *owner, t_dictionary *d)
{
    if (!owner || !d)
        return ERR_FAILED;
    // Works on a clone, so the caller's dictionary keeps its entries. Keys that begin with the 11
    // characters "_parameter_" are left out, while one such as "parameter_mmin" still reaches the
    // owner's attributes.
    t_dictionary *rest = dictionary_clone(d);
    long n = 0;
    t_symbol **keys = nullptr;
    if (rest && dictionary_getkeys(rest, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i)
            if (!std::strncmp(keys[i]->s_name, "_parameter_", 11))
                dictionary_deleteentry(rest, keys[i]);
        if (keys)
            dictionary_freekeys(rest, n, keys);
    }
    if (rest) {
        attr_dictionary_process(owner, rest);
        object_free(rest);
    }
    return ERR_NONE;
}

}
