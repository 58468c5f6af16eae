// Range links: a class whose objects have a range of their own (a minimum
// and maximum, a size, functions) keeps it one with the parameter range.
#include "parameters/object/param_link.h"

#include "zov/parameter.h"

#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

using hasminmax_getter = char (*)(t_object *);
using hasminmax_setter = void (*)(t_object *, char);

// Sits above the low four bits of the flags, which hold the preset number. It makes
// class_parameter_mappable read override_kind, and presets 3 and 6 turn it on themselves.
constexpr t_atom_long kFlagObjectRange = 0x10;
constexpr t_atom_long kFlagNotMappable = 0x1000;

// One class's link, shared by all objects of that class. A range can come from a pair of
// attributes, a size attribute or a getter and setter; object_parameter_minmax_get and
// object_parameter_minmax_set test them in that order. With none of them, reads fall back to the
// parameter record and writes fail.
struct range_link {
    // Starts true and is cleared only while an override is being read, so a class that has just a
    // preset never has range changes pushed to it.
    bool readonly = true;
    t_symbol *min_name = nullptr;
    t_symbol *max_name = nullptr;
    // Set methods displaced by replace_set. The override setters call them so that the class still
    // handles its own attribute.
    method prev_min = nullptr;
    method prev_max = nullptr;
    t_symbol *size_name = nullptr;
    method prev_size = nullptr;
    param_range_getter getter = nullptr;
    param_range_setter setter = nullptr;
    t_symbol *watch = nullptr;
    param_enum_getter enumgetter = nullptr;
    param_enum_setter enumsetter = nullptr;
    hasminmax_getter has_get = nullptr;
    hasminmax_setter has_set = nullptr;
};

// Links are made once per class, at class set-up, and then only read.
std::mutex s_mutex;
// A map keeps its nodes in place when other classes are added, so the pointers link_of gives out
// stay valid after the lock is released.
std::map<const t_class *, range_link> s_links;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Key of the mark an object carries, with value 1, while a parameter range is being pushed into
// it. object_parameter_minmax_set_fromrange sets, tests and clears it.
t_symbol *marker_key()
{
    static t_symbol *const s = gensym("##parameter_minmax_setting##");
    return s;
}

// Null for a null object and for a class without a link, so callers test the result before using
// it.
const range_link *link_of(const t_object *x)
{
    if (!x)
        return nullptr;
    std::lock_guard<std::mutex> hold(s_mutex);
    auto it = s_links.find(object_class(const_cast<t_object *>(x)));
    return it == s_links.end() ? nullptr : &it->second;
}

// Writes the pair as floats whatever the parameter type; object_parameter_range_from_minmax
// converts it for int parameters. Gives -4 when there is no room for two atoms.
t_zov_err two(long *ac, t_atom **av, double lo, double hi)
{
    if (param_attr_room(ac, av, 2))
        return -4;
    atom_setfloat(*av, lo);
    atom_setfloat(*av + 1, hi);
    *ac = 2;
    return ERR_NONE;
}

bool has_minmax(const range_link &l, t_object *x)
{
    return l.has_get ? l.has_get(x) != 0 : false;
}

// The attribute's value as a number; false for a symbol.
bool attr_number(t_object *x, t_symbol *name, double fallback, double *out)
{
    long ac = 0;
    t_atom *av = nullptr;
    *out = fallback;
    bool ok = true;
    // A failed or empty read keeps the fallback and still counts as success. Only a symbol value
    // makes the result false.
    if (object_attr_getvalueof(x, name, &ac, &av) == ERR_NONE && ac > 0) {
        if (atom_gettype(av) == ATOM_SYMBOL)
            ok = false;
        else
            *out = atom_getfloat(av);
    }
    // The pointer started as null, so the atoms were allocated for this call and are released
    // here, also when the value was a symbol.
    if (av)
        sysmem_freeptr(av);
    return ok;
}

// Sets the class's default parameter info: entry 1 takes the type, 6 the minimum and 7 the
// maximum. Without a range the two bounds are left alone, as preset 6 needs.
void set_prototype(t_class *c, long type, double lo, double hi, bool range)
{
    t_atom a;
    atom_setlong(&a, type);
    class_parameter_setinfo(c, 1, 1, &a);
    if (!range)
        return;
    atom_setfloat(&a, lo);
    class_parameter_setinfo(c, 6, 1, &a);
    atom_setfloat(&a, hi);
    class_parameter_setinfo(c, 7, 1, &a);
}

// Adds the two hidden attributes through which the range is read and written. Their presence also
// tells class_parameter_mappable that a class has been set up already.
void add_link_attrs(t_class *c)
{
    class_addattr(c, attribute_new("##parameter_hasminmax##", _sym_char, 0,
                                   fn_cast<method>(object_parameter_hasminmax_get),
                                   fn_cast<method>(object_parameter_hasminmax_set)));
    class_attr_addattr_parse(c, sym("##parameter_hasminmax##"), "invisible", _sym_long, 0, "1");
    class_addattr(c, attribute_new("##parameter_minmax##", _sym_atom, 0, fn_cast<method>(object_parameter_minmax_get),
                                   fn_cast<method>(object_parameter_minmax_set)));
    class_attr_addattr_parse(c, sym("##parameter_minmax##"), "invisible", _sym_long, 0, "1");
}

// Replaces the set method of the class's attribute name, keeping the old one.
method replace_set(t_class *c, t_symbol *name, method replacement)
{
    auto *attr = reinterpret_cast<t_attr *>(name ? class_attr_get(c, name) : nullptr);
    if (!attr)
        return nullptr;
    // The attribute is changed in place, so the new method serves every object of the class. The
    // old pointer must be kept, as nothing else here can bring it back.
    method previous = attr->set;
    attr->set = replacement;
    return previous;
}

// Runs the class's own set method first and then gives the same atoms to the parameter, as entry 6
// for a minimum or 7 for a maximum. Both old methods must be known, even though one call uses just
// one of them.
t_zov_err pass_on(t_object *x, t_object *attr, long ac, t_atom *av, bool minimum)
{
    const range_link *l = link_of(x);
    if (!l || !l->prev_min || !l->prev_max)
        return ERR_FAILED;
    method previous = minimum ? l->prev_min : l->prev_max;
    fn_cast<t_zov_err (*)(t_object *, t_object *, long, t_atom *)>(previous)(x, attr, ac, av);
    object_parameter_setinfo(x, minimum ? 6 : 7, ac, av);
    return ERR_NONE;
}

// Items handed back by a range change, kept until the next one.
thread_local std::vector<t_atom> t_items;

// Either output may be null when the caller does not want it. Only the pointer is passed, so the
// atoms stay with whoever holds them.
void hand_back(long ac, t_atom *av, long *outac, t_atom **outav)
{
    if (outac)
        *outac = ac;
    if (outav)
        *outav = av;
}

} // namespace

t_zov_err param_link_enum_items(t_object *x, long *ac, t_atom **av)
{
    const range_link *l = link_of(x);
    if (!l || !l->enumgetter)
        return ERR_FAILED;
    return l->enumgetter(x, ac, av);
}

t_symbol *param_link_watched(const t_object *x)
{
    const range_link *l = link_of(x);
    return l ? l->watch : nullptr;
}

extern "C" {

// Sets up a class's link in three steps: the preset chooses the type and default range,
// override_kind says where objects keep their range, and the finished link is stored. Call it
// after the class has its parameter flag and its own attributes, because names that class_attr_get
// can't find are skipped without an error.
t_zov_err class_parameter_mappable(t_class *c, const t_param_mappable_info *info)
{
    if (!c || !info)
        return ERR_FAILED;
    if (!(c->c_flags & CLASS_FLAG_PARAMETER) || (info->flags & kFlagNotMappable)) {
        class_attr_addattr_parse(c, sym("parameter_mappable"), "invisible", _sym_long, 0, "1");
        return ERR_NONE;
    }
    // A second call must stop here. Otherwise replace_set would save the override method as the
    // previous one, and pass_on would end up calling itself without end.
    if (class_attr_get(c, sym("##parameter_hasminmax##")) || class_attr_get(c, sym("##parameter_minmax##")))
        return ERR_NONE;
    add_link_attrs(c);
    range_link l;
    // Works on a copy because presets 3 and 6 add the object range bit.
    t_atom_long flags = info->flags;
    l.enumgetter = reinterpret_cast<param_enum_getter>(info->enum_getter);
    l.enumsetter = reinterpret_cast<param_enum_setter>(info->enum_setter);
    // The low four bits are the preset. With flags 0x12, 0x12 & 0xf is 2, an off/on enumeration,
    // and the remaining 0x10 makes the override below count as well.
    switch (flags & 0xf) {
    case 1:
    case 2:
        set_prototype(c, PARAM_TYPE_ENUM, 0, 1, true);
        // A getter supplied by the class wins over the built-in items.
        if (!l.enumgetter)
            l.enumgetter = (flags & 0xf) == 1 ? object_parameter_enum_toggle_zeroone : object_parameter_enum_toggle_offon;
        break;
    // No built-in items here: without a getter from the class, they are numbered from the range
    // maximum when read.
    case 3:
        set_prototype(c, PARAM_TYPE_ENUM, 0, 1, true);
        flags |= kFlagObjectRange;
        break;
    case 4:
        set_prototype(c, PARAM_TYPE_INT, 0, 127, true);
        break;
    case 5:
        set_prototype(c, PARAM_TYPE_INT, 0, 255, true);
        break;
    // No default bounds are given, since the range is expected from the object.
    case 6:
        set_prototype(c, PARAM_TYPE_INT, 0, 0, false);
        flags |= kFlagObjectRange;
        break;
    default:
        break;
    }
    l.has_get = info->hasminmax_getter ? reinterpret_cast<hasminmax_getter>(info->hasminmax_getter)
                                       : object_parameter_hasminmax_true;
    l.has_set = reinterpret_cast<hasminmax_setter>(info->hasminmax_setter);
    // The fields first, second and third change meaning with the kind: attribute names, functions,
    // or a flag carried in a pointer.
    if (flags & kFlagObjectRange) {
        switch (info->override_kind) {
        case 1: {
            auto *lo = static_cast<t_symbol *>(info->first);
            auto *hi = static_cast<t_symbol *>(info->second);
            // Both attributes must exist before either is touched, so a link never holds half a
            // pair.
            if (lo && hi && class_attr_get(c, lo) && class_attr_get(c, hi)) {
                l.min_name = lo;
                l.max_name = hi;
                l.prev_min = replace_set(c, lo, fn_cast<method>(object_parameter_override_minimum_set));
                l.prev_max = replace_set(c, hi, fn_cast<method>(object_parameter_override_maximum_set));
            }
            // Only the low byte of the pointer-sized field is the flag, so 1 means read-only and
            // 0x100 counts as writable.
            l.readonly = (reinterpret_cast<t_ptr_uint>(info->third) & 0xff) != 0;
            break;
        }
        case 2: {
            auto *size = static_cast<t_symbol *>(info->first);
            if (size && class_attr_get(c, size)) {
                l.size_name = size;
                l.prev_size = replace_set(c, size, fn_cast<method>(object_parameter_override_size_set));
            }
            l.readonly = (reinterpret_cast<t_ptr_uint>(info->second) & 0xff) != 0;
            break;
        }
        case 3:
            l.getter = reinterpret_cast<param_range_getter>(info->first);
            l.setter = reinterpret_cast<param_range_setter>(info->second);
            // A getter without a setter can be read but not changed.
            l.readonly = !l.setter;
            // The name is kept in the link for param_link_watched and also written on the
            // attribute itself.
            if (auto *watch = static_cast<t_symbol *>(info->third); watch && class_attr_get(c, watch)) {
                l.watch = watch;
                class_attr_addattr_parse(c, sym("##parameter_minmax##"), "override_watch", _sym_symbol, 0,
                                         watch->s_name);
            }
            break;
        default:
            l.readonly = true;
            break;
        }
    }
    // Also reached by classes without an object range, because the link starts out read-only.
    if (l.readonly)
        class_attr_addattr_parse(c, sym("##parameter_minmax##"), "readonly", _sym_long, 0, "1");
    // The link is stored last, when it is complete. Until then the replaced set methods find no
    // link and fail, so no object's range attributes should be set before this point.
    std::lock_guard<std::mutex> hold(s_mutex);
    s_links[c] = l;
    return ERR_NONE;
}

char object_parameter_hasminmax_true(t_object *)
{
    return 1;
}

char object_parameter_hasminmax_false(t_object *)
{
    return 0;
}

t_zov_err object_parameter_hasminmax_get(t_object *x, t_object *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return -4;
    const range_link *l = link_of(x);
    // An object whose class has no link reports 0.
    atom_setlong(*av, l && has_minmax(*l, x) ? 1 : 0);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err object_parameter_hasminmax_set(t_object *x, t_object *, long ac, t_atom *av)
{
    const range_link *l = link_of(x);
    // Without a setter or a value the request is ignored and still succeeds. Only the low byte is
    // passed on, so 256 arrives as 0.
    if (l && l->has_set && ac > 0 && av)
        l->has_set(x, static_cast<char>(atom_getlong(av) & 0xff));
    return ERR_NONE;
}

// Takes the range from the first source the link has and returns it as two floats. Objects without
// a link, or with a link that names no source, use the minimum and maximum of their parameter
// record.
t_zov_err object_parameter_minmax_get(t_object *x, t_object *, long *ac, t_atom **av)
{
    const range_link *l = link_of(x);
    if (l && l->min_name && l->max_name) {
        double lo = 0, hi = 1;
        // Only the attribute pair asks has_minmax. An object that says it has no range, or holds a
        // symbol in either attribute, fails here instead of giving the fallbacks 0 and 1.
        if (!has_minmax(*l, x) || !attr_number(x, l->min_name, 0, &lo) || !attr_number(x, l->max_name, 1, &hi))
            return ERR_FAILED;
        return two(ac, av, lo, hi);
    }
    if (l && l->size_name) {
        double size = 0;
        if (!attr_number(x, l->size_name, 0, &size))
            return ERR_FAILED;
        // A size counts from zero, so size 128 gives the range 0 to 127.
        return two(ac, av, 0, size - 1);
    }
    if (l && l->getter) {
        double lo = 0, hi = 0;
        if (l->getter(x, &lo, &hi) != ERR_NONE)
            return ERR_FAILED;
        return two(ac, av, lo, hi);
    }
    t_param_object *r = param_record_of(x);
    if (!r)
        return ERR_FAILED;
    return two(ac, av, r->parameter_mmin, r->parameter_mmax);
}

t_zov_err object_parameter_minmax_set(t_object *x, t_object *, long ac, t_atom *av)
{
    const range_link *l = link_of(x);
    if (!l || ac < 2 || !av)
        return ERR_FAILED;
    if (l->min_name && l->max_name) {
        // Setting these attributes runs the override setters, which also inform the parameter. The
        // maximum is tried only if the minimum was accepted. This path answers ERR_FAILED in
        // either case, so object_parameter_minmax_set_fromrange then reads the pair back and
        // reports what the object really holds.
        if (object_attr_setvalueof(x, l->min_name, 1, av) == ERR_NONE)
            object_attr_setvalueof(x, l->max_name, 1, av + 1);
        return ERR_FAILED;
    }
    if (l->size_name) {
        t_atom size;
        // Only the maximum counts for a size; the minimum is ignored. A maximum of 127.0 becomes
        // size 128, the reverse of the read above.
        atom_setlong(&size, static_cast<t_atom_long>(atom_getfloat(av + 1)) + 1);
        return object_attr_setvalueof(x, l->size_name, 1, &size);
    }
    if (l->setter)
        return l->setter(x, atom_getfloat(av), atom_getfloat(av + 1));
    return ERR_FAILED;
}

t_zov_err object_parameter_override_minimum_set(t_object *x, t_object *attr, long ac, t_atom *av)
{
    return pass_on(x, attr, ac, av, true);
}

t_zov_err object_parameter_override_maximum_set(t_object *x, t_object *attr, long ac, t_atom *av)
{
    return pass_on(x, attr, ac, av, false);
}

// Lets the class store the new size first, then rebuilds the parameter range from it through entry
// 39, as two bounds or as a list of items.
t_zov_err object_parameter_override_size_set(t_object *x, t_object *attr, long ac, t_atom *av)
{
    const range_link *l = link_of(x);
    if (!l || !l->prev_size)
        return ERR_FAILED;
    // A call without atoms is taken as size 1. Fractions are cut off below, so 4.7 is stored as 4.
    double s = ac > 0 && av ? atom_getfloat(av) : 1;
    t_atom size;
    atom_setlong(&size, static_cast<t_atom_long>(s));
    fn_cast<t_zov_err (*)(t_object *, t_object *, long, t_atom *)>(l->prev_size)(x, attr, 1, &size);
    t_param_object *r = param_record_of(x);
    // An object with no parameter record just keeps its new size.
    if (!r)
        return ERR_NONE;
    if (r->parameter_type != PARAM_TYPE_ENUM) {
        t_atom range[2];
        atom_setlong(&range[0], 0);
        atom_setlong(&range[1], static_cast<t_atom_long>(s) - 1);
        object_parameter_setinfo(x, 39, 2, range);
        return ERR_NONE;
    }
    long n = 0;
    t_atom *items = nullptr;
    // The getter is asked after the size was stored, so it can answer for the new size. If it is
    // absent or fails, plain numbers take its place: size 3 gives 0, 1, 2.
    if (!l->enumgetter || l->enumgetter(x, &n, &items) != ERR_NONE) {
        // A failed getter may have left a buffer, which must go before the pointer is reused.
        if (items)
            sysmem_freeptr(items);
        n = s > 0 ? static_cast<long>(s) : 0;
        items = n ? static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom))) : nullptr;
        for (long i = 0; items && i < n; ++i)
            atom_setlong(&items[i], i);
    }
    // With size 0 or less there are no items, and the parameter keeps the ones it had.
    if (n > 0 && items)
        object_parameter_setinfo(x, 39, n, items);
    if (items)
        sysmem_freeptr(items);
    return ERR_NONE;
}

// Reads the pair and reshapes it for the given type: an item list for an enumeration, whole
// numbers for int, floats for float. Other types fail.
t_zov_err object_parameter_range_from_minmax(t_object *x, long type, long *ac, t_atom **av)
{
    long n = 0;
    t_atom *pair = nullptr;
    if (object_parameter_minmax_get(x, nullptr, &n, &pair) != ERR_NONE || n < 2) {
        if (pair)
            sysmem_freeptr(pair);
        return ERR_FAILED;
    }
    double lo = atom_getfloat(pair), hi = atom_getfloat(pair + 1);
    sysmem_freeptr(pair);
    const range_link *l = link_of(x);
    switch (type) {
    case PARAM_TYPE_ENUM: {
        // The class's own items replace the pair, but only after the pair itself could be read.
        if (l && l->enumgetter)
            return l->enumgetter(x, ac, av);
        // Items run from 0 to the maximum and the minimum plays no part: a maximum of 3 gives four
        // items, 0 to 3. A negative maximum still gives one item.
        long count = static_cast<long>(hi) + 1;
        if (count < 1)
            count = 1;
        if (param_attr_room(ac, av, count))
            return -4;
        for (long i = 0; i < count; ++i)
            atom_setlong(*av + i, i);
        *ac = count;
        return ERR_NONE;
    }
    case PARAM_TYPE_INT:
        if (param_attr_room(ac, av, 2))
            return -4;
        atom_setlong(*av, static_cast<t_atom_long>(lo));
        atom_setlong(*av + 1, static_cast<t_atom_long>(hi));
        *ac = 2;
        return ERR_NONE;
    case PARAM_TYPE_FLOAT:
        return two(ac, av, lo, hi);
    default:
        return ERR_FAILED;
    }
}

// Offers a changed parameter range to the object and, if the object does not take it, returns the
// object's range instead. It always reports ERR_NONE; the outcome is in minimum, maximum and the
// returned items.
t_zov_err object_parameter_minmax_set_fromrange(t_object *x, long type, t_atom *minimum, t_atom *maximum, long ac,
                                                t_atom *av, long *outac, t_atom **outav)
{
    const range_link *l = link_of(x);
    if (!l) {
        hand_back(ac, av, outac, outav);
        return ERR_NONE;
    }
    t_atom_long setting = 0;
    // Setting the object's attributes can lead back here through the override setters. The mark
    // ends that inner call with no items, which stops the two sides from updating each other in a
    // loop.
    if (object_obex_lookuplong(x, marker_key(), &setting) == ERR_NONE && setting == 1) {
        hand_back(0, nullptr, outac, outav);
        return ERR_NONE;
    }
    bool taken = false;
    if (!l->readonly) {
        // From here on each way out must clear the mark, or later range changes for this object
        // would be ignored.
        object_obex_storelong(x, marker_key(), 1);
        t_atom pair[2];
        if (type == PARAM_TYPE_ENUM) {
            if (l->enumsetter && l->enumsetter(x, ac, av) == ERR_NONE) {
                object_obex_storelong(x, marker_key(), 0);
                hand_back(ac, av, outac, outav);
                return ERR_NONE;
            }
            // With no enumeration setter, or one that refused, the items are turned into a range
            // by their count: four items become 0 to 3.
            atom_setfloat(&pair[0], 0);
            atom_setfloat(&pair[1], static_cast<double>(ac - 1));
        } else {
            atom_setfloat(&pair[0], minimum ? atom_getfloat(minimum) : 0);
            atom_setfloat(&pair[1], maximum ? atom_getfloat(maximum) : 0);
        }
        taken = object_attr_setvalueof(x, sym("##parameter_minmax##"), 2, pair) == ERR_NONE;
    }
    // Reached when the link is read-only or the set reported failure, so the object's range
    // decides.
    if (!taken) {
        long n = 0;
        t_atom *read = nullptr;
        if (object_parameter_range_from_minmax(x, type, &n, &read) == ERR_NONE && read) {
            if (type == PARAM_TYPE_ENUM) {
                // The items are copied so the buffer can be freed here. The caller gets a pointer
                // into t_items and must neither free it nor keep it past the next such change on
                // this thread.
                t_items.assign(read, read + n);
                sysmem_freeptr(read);
                object_obex_storelong(x, marker_key(), 0);
                hand_back(n, t_items.data(), outac, outav);
                return ERR_NONE;
            }
            // The bounds are corrected only when the caller gave both.
            if (n >= 2 && minimum && maximum) {
                *minimum = read[0];
                *maximum = read[1];
            }
        }
        if (read)
            sysmem_freeptr(read);
    }
    object_obex_storelong(x, marker_key(), 0);
    hand_back(ac, av, outac, outav);
    return ERR_NONE;
}

// Has the shape of an enumeration getter, so it can stand in a link as the items of preset 1. The
// pointers are tested first because room is made through them.
t_zov_err object_parameter_enum_toggle_zeroone(t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_FAILED;
    if (param_attr_room(ac, av, 2))
        return -4;
    atom_setlong(*av, 0);
    atom_setlong(*av + 1, 1);
    *ac = 2;
    return ERR_NONE;
}

t_zov_err object_parameter_enum_toggle_offon(t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_FAILED;
    if (param_attr_room(ac, av, 2))
        return -4;
    atom_setsym(*av, sym("off"));
    atom_setsym(*av + 1, sym("on"));
    *ac = 2;
    return ERR_NONE;
}

}
