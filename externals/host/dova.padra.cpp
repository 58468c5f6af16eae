// dova.padra: the host pad controller's playing preferences as six
// attributes. Inside the host every read asks the device and every change
// is sent to it; elsewhere the values are only stored.
#include "dova_api.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>

namespace {

// Both the colour array in the object and the code buffers on the stack have this size, so the
// getter and the setter cap their counts at it before they write.
constexpr long kMaxColours = 128;
// The position of "white" in the table below. It must change with the table if entries are added
// before the last one.
constexpr t_atom_long kWhite = 23;
// The position of a name is the code exchanged with the device, so the order is part of the
// protocol: "scale_base_note" is 0, "sky" is 13 and "white" is 23. The literal 24 in colour_code
// and colour_name must match the length.
const char *const kColourNames[24] = {
    "scale_base_note", "scale_note", "non_scale_note", "orange_one", "orange_one_shade", "orange_one_shade_two",
    "brown_two", "brown_two_shade", "brown_two_shade_two", "yellow_highlight", "purple", "ocean", "deep_ocean",
    "sky", "green_green", "green_green_shade", "red_red", "red_red_shade", "red_red_shade_two", "blue_blue",
    "light_grey", "dark_grey", "black", "white"};

// The offsets of the value fields are registered with the attributes in ext_main. ob stays first
// because a pointer to this struct is also used as a pointer to the object.
struct t_dova_padra {
    t_object ob;
    void *obex;
    // Filled by device_of on the first successful lookup and reused after that. It stays null
    // outside the host, which is how the getters know to answer from the stored fields.
    t_object *device;
    // Count and array together form one attribute; only the first colour_count entries hold
    // symbols.
    t_atom_long colour_count;
    t_symbol *colours[kMaxColours];
    t_symbol *usage;
    t_symbol *pad_map;
    t_symbol *in_tune_location;
    t_atom_long flat_zone;
    t_atom_long slide_height;
};

t_class *s_class;

// The cast drops the argument types, so nothing checks a handler's signature against the way it is
// registered or called. Getters and setters must keep the parameter lists used below.
template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Finds the code by comparing symbol pointers, which works because gensym gives the same symbol
// for the same spelling. An unknown name gives -1, which set_colours turns into white.
t_atom_long colour_code(t_symbol *name)
{
    for (t_atom_long i = 0; i < 24; ++i)
        if (name == gensym(kColourNames[i]))
            return i;
    return -1;
}

// The reverse of colour_code, but it cannot fail: a code outside 0 to 23 reads as "white", so the
// table is never indexed out of bounds.
t_symbol *colour_name(t_atom_long code)
{
    return gensym(code >= 0 && code < 24 ? kColourNames[code] : "white");
}

// The device is looked up on demand, not in padra_new. A failed lookup stores nothing, so the next
// read or change tries again.
t_object *device_of(t_dova_padra *x)
{
    if (x->device)
        return x->device;
    if (!is_host_dova(&x->ob) && !is_host_zovtilde(&x->ob))
        return nullptr;
    // Two steps: the object's own table leads to its patcher under "#P", and the patcher's table
    // leads to the device. Both results start as null, so a missing entry ends in a null return.
    t_object *patcher = nullptr, *device = nullptr;
    if (object_obex_lookup(x, gensym("#P"), &patcher) == ERR_NONE && patcher &&
        object_obex_lookup(patcher, gensym("##plugdevice##"), &device) == ERR_NONE)
        x->device = device;
    return x->device;
}

// Sends one preference as a pair of number and value. The setters use 1 for usage, 2 for pad map,
// 3 for in tune location, 4 for flat zone and 5 for slide height. Without a device it does
// nothing, and the value lives only in the object's field.
void send_pref(t_dova_padra *x, t_atom_long number, t_atom_long value)
{
    t_object *device = device_of(x);
    if (!device)
        return;
    t_atom av[2], rv;
    atom_setlong(av, number);
    atom_setlong(av + 1, value);
    object_method_typed(device, gensym("set_padra_play_pref_long"), 2, av, &rv);
}

// Prepares the caller's atom buffer for a getter. On entry *ac is the room in *av, on return the
// number of atoms used. A buffer that is big enough is kept; otherwise it is freed and replaced.
// With room for 1 atom and 3 colours to return, the old buffer goes and one for 3 atoms is
// allocated.
t_zov_err answer(long *ac, t_atom **av, long count)
{
    if (!*av || *ac < count) {
        // A count of 0 still allocates one atom, so a null result here means that memory ran out
        // and not that the list is empty.
        if (*av)
            sysmem_freeptr(*av);
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(std::max(count, 1L))));
        if (!*av)
            return ERR_FAILED;
    }
    *ac = count;
    return ERR_NONE;
}

t_zov_err answer_sym(long *ac, t_atom **av, t_symbol *s)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_FAILED;
    atom_setsym(*av, s);
    return ERR_NONE;
}

t_zov_err answer_long(long *ac, t_atom **av, t_atom_long v)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_FAILED;
    atom_setlong(*av, v);
    return ERR_NONE;
}

t_atom_long device_long(t_object *device, const char *name)
{
    return object_attr_getlong(device, gensym(name));
}

// A device usage other than 0, 1 and 2 reads as "never".
t_zov_err get_usage(t_dova_padra *x, t_object *, long *ac, t_atom **av)
{
    t_object *d = device_of(x);
    if (!d)
        return answer_sym(ac, av, x->usage);
    const t_atom_long v = device_long(d, "padra_play_usage");
    return answer_sym(ac, av, gensym(v == 2 ? "first_or_selected" : v == 1 ? "first" : "never"));
}

t_zov_err set_usage(t_dova_padra *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // Any name other than the two tested below counts as 0, "never".
    t_symbol *s = atom_getsym(av);
    t_atom_long v = 0;
    if (s == gensym("first_or_selected"))
        v = 2;
    else if (s == gensym("first"))
        v = 1;
    // The name is built again from the code, so the field holds one of the three known names even
    // when the input was something else.
    x->usage = gensym(v == 2 ? "first_or_selected" : v == 1 ? "first" : "never");
    send_pref(x, 1, v);
    return ERR_NONE;
}

t_zov_err get_pad_map(t_dova_padra *x, t_object *, long *ac, t_atom **av)
{
    t_object *d = device_of(x);
    if (!d)
        return answer_sym(ac, av, x->pad_map);
    // Only 3 reads as "serial"; any other number from the device reads as "scale". The setter
    // writes 3 and 2 to match.
    return answer_sym(ac, av, gensym(device_long(d, "padra_play_pad_map") == 3 ? "serial" : "scale"));
}

t_zov_err set_pad_map(t_dova_padra *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // Anything but "serial" selects the scale map, so an unknown name is accepted and not
    // rejected.
    const bool serial = atom_getsym(av) == gensym("serial");
    x->pad_map = gensym(serial ? "serial" : "scale");
    send_pref(x, 2, serial ? 3 : 2);
    return ERR_NONE;
}

t_zov_err get_in_tune(t_dova_padra *x, t_object *, long *ac, t_atom **av)
{
    t_object *d = device_of(x);
    if (!d)
        return answer_sym(ac, av, x->in_tune_location);
    const t_atom_long v = device_long(d, "padra_play_in_tune_location");
    // The codes start at 1 here: 1 is "default", 2 "finger" and 3 "pad". Any other number also
    // reads as "default".
    return answer_sym(ac, av, gensym(v == 3 ? "pad" : v == 2 ? "finger" : "default"));
}

t_zov_err set_in_tune(t_dova_padra *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    t_symbol *s = atom_getsym(av);
    const t_atom_long v = s == gensym("pad") ? 3 : s == gensym("finger") ? 2 : 1;
    x->in_tune_location = gensym(v == 3 ? "pad" : v == 2 ? "finger" : "default");
    send_pref(x, 3, v);
    return ERR_NONE;
}

t_zov_err get_flat_zone(t_dova_padra *x, t_object *, long *ac, t_atom **av)
{
    t_object *d = device_of(x);
    // The device's number is returned as it comes, without the rounding done in set_flat_zone, and
    // the stored field is not updated by a read.
    return answer_long(ac, av, d ? device_long(d, "padra_play_flat_zone") : x->flat_zone);
}

t_zov_err set_flat_zone(t_dova_padra *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // After the clamp to -1 to 20, values up to 8 stay as they are and higher ones snap to 10, 13
    // or 20. So 11 becomes 10, 15 becomes 13, and 50 is first clamped to 20 and stays there.
    t_atom_long v = std::clamp<t_atom_long>(atom_getlong(av), -1, 20);
    if (v >= 9 && v <= 11)
        v = 10;
    else if (v >= 12 && v <= 16)
        v = 13;
    else if (v > 16)
        v = 20;
    x->flat_zone = v;
    send_pref(x, 4, v);
    return ERR_NONE;
}

t_zov_err get_slide_height(t_dova_padra *x, t_object *, long *ac, t_atom **av)
{
    t_object *d = device_of(x);
    return answer_long(ac, av, d ? device_long(d, "padra_play_slide_height") : x->slide_height);
}

t_zov_err set_slide_height(t_dova_padra *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // The result is -1 or a number from 10 to 16. For example -5 becomes -1, 4 becomes 10 and 12
    // stays 12.
    t_atom_long v = std::clamp<t_atom_long>(atom_getlong(av), -1, 16);
    if (v >= 0 && v <= 10)
        v = 10;
    send_pref(x, 5, v);
    x->slide_height = v;
    return ERR_NONE;
}

// With a device, its colours first overwrite the stored ones; the answer is then built from the
// stored list in both cases. A read can therefore change the object's state, unlike the other
// getters.
t_zov_err get_colours(t_dova_padra *x, t_object *, long *ac, t_atom **av)
{
    if (t_object *d = device_of(x)) {
        t_atom_long codes[kMaxColours];
        // The lower bound turns a negative count into an empty list, and the upper one keeps the
        // loop inside both arrays.
        const long n = std::clamp(object_attr_getlong_array(d, gensym("padra_play_note_colors"), kMaxColours, codes),
                                  0L, kMaxColours);
        for (long i = 0; i < n; ++i)
            x->colours[i] = colour_name(codes[i]);
        x->colour_count = n;
    }
    if (answer(ac, av, static_cast<long>(x->colour_count)) != ERR_NONE)
        return ERR_FAILED;
    for (long i = 0; i < x->colour_count; ++i)
        atom_setsym(*av + i, x->colours[i]);
    return ERR_NONE;
}

t_zov_err set_colours(t_dova_padra *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // Atoms after the first 128 are ignored.
    const long n = std::min(ac, kMaxColours);
    t_atom_long codes[kMaxColours];
    for (long i = 0; i < n; ++i) {
        // An atom that is not a symbol, or a name missing from the table, becomes white instead of
        // being skipped. The positions of the colours after it therefore do not shift.
        t_atom_long code = atom_gettype(av + i) == ATOM_SYMBOL ? colour_code(atom_getsym(av + i)) : -1;
        if (code < 0)
            code = kWhite;
        codes[i] = code;
        // The stored name comes from the code, so it agrees with what the device is sent.
        x->colours[i] = colour_name(code);
    }
    x->colour_count = n;
    if (t_object *d = device_of(x))
        object_attr_setlong_array(d, gensym("padra_play_note_colors"), n, codes);
    return ERR_NONE;
}

void padra_assist(t_dova_padra *, void *, long kind, long, char *text)
{
    if (kind == 1)
        std::strcpy(text, "messages in");
}

// Defaults are written straight to the fields, so creating the object sends nothing to the device
// by itself. Only attributes given as arguments can go through the setters, and they come last so
// that they override the defaults.
void *padra_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_dova_padra *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->colour_count = 1;
    x->colours[0] = gensym("white");
    x->usage = gensym("never");
    x->pad_map = gensym("scale");
    x->in_tune_location = gensym("default");
    x->flat_zone = -1;
    x->slide_height = -1;
    attr_args_process(x, ac, av);
    return x;
}

// Adds an attribute with its display settings to s_class, which must exist already. The label and
// category texts carry their own quotation marks because they are parsed: without them a label of
// two words would become two atoms.
void add_attr(const char *name, const char *type, method get, method set, long offset, const char *label,
              const char *style)
{
    class_addattr(s_class, attr_offset_new(name, gensym(type), 0, get, set, offset));
    t_symbol *a = gensym(name);
    class_attr_addattr_parse(s_class, a, "label", gensym("symbol"), 0, label);
    class_attr_addattr_parse(s_class, a, "category", gensym("symbol"), 0, "\"Playing preferences\"");
    class_attr_addattr_parse(s_class, a, "basic", gensym("long"), 0, "1");
    // The two numeric attributes pass null and get no style of their own.
    if (style)
        class_attr_addattr_parse(s_class, a, "style", gensym("symbol"), 0, style);
}

} // namespace

extern "C" ZOV_API void ext_main(void *)
{
    // The class is created first because each later call works on s_class, and registered last,
    // once its attributes are complete.
    s_class = class_new("dova.padra", as_method(padra_new), nullptr, sizeof(t_dova_padra), nullptr, ATOM_VARARGS, 0);
    // Gives the object a table of its own, which device_of needs to find the patcher.
    class_obexoffset_set(s_class, offsetof(t_dova_padra, obex));
    class_addmethod(s_class, as_method(padra_assist), "assist", ATOM_PRIVATE, 0);
    add_attr("play_usage", "symbol", as_method(get_usage), as_method(set_usage), offsetof(t_dova_padra, usage),
             "\"When to use\"", "enum");
    // The order of these names is not the order of the codes: "first_or_selected" is 2 and "first"
    // is 1. Nothing depends on it, because set_usage compares names and not positions.
    class_attr_addattr_parse(s_class, gensym("play_usage"), "enumvals", gensym("atom"), 0,
                             "never first_or_selected first");
    add_attr("play_pad_map", "symbol", as_method(get_pad_map), as_method(set_pad_map),
             offsetof(t_dova_padra, pad_map), "\"Pad map\"", "enum");
    class_attr_addattr_parse(s_class, gensym("play_pad_map"), "enumvals", gensym("atom"), 0, "scale serial");
    add_attr("play_in_tune_location", "symbol", as_method(get_in_tune), as_method(set_in_tune),
             offsetof(t_dova_padra, in_tune_location), "\"In tune location\"", "enum");
    class_attr_addattr_parse(s_class, gensym("play_in_tune_location"), "enumvals", gensym("atom"), 0,
                             "default finger pad");
    add_attr("play_flat_zone", "long", as_method(get_flat_zone), as_method(set_flat_zone),
             offsetof(t_dova_padra, flat_zone), "\"In tune width\"", nullptr);
    add_attr("play_slide_height", "long", as_method(get_slide_height), as_method(set_slide_height),
             offsetof(t_dova_padra, slide_height), "\"Slide height\"", nullptr);
    // An array attribute needs the offset of its count as well as that of its elements, so it does
    // not go through add_attr and gets its label, category and basic flag separately below.
    class_addattr(s_class, attr_offset_array_new("play_note_colors", gensym("symbol"), kMaxColours, 0,
                                                 as_method(get_colours), as_method(set_colours),
                                                 offsetof(t_dova_padra, colour_count),
                                                 offsetof(t_dova_padra, colours)));
    class_attr_addattr_parse(s_class, gensym("play_note_colors"), "label", gensym("symbol"), 0, "\"Note colors\"");
    class_attr_addattr_parse(s_class, gensym("play_note_colors"), "category", gensym("symbol"), 0,
                             "\"Playing preferences\"");
    class_attr_addattr_parse(s_class, gensym("play_note_colors"), "basic", gensym("long"), 0, "1");
    class_register(gensym("box"), s_class);
}
