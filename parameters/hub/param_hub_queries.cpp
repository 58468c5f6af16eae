// What the host's device and other parts read of the records: by host
// index (the neutral answer written first, -1 for a missing record), by
// long name, and through the parameter interface by name.
#include "parameters/hub/param_hub.h"
#include "parameters/hub/param_hub_listing.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"
#include "parameters/text/param_text.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a host index or a long name into a parameter record and reads one aspect of it, or in a
// few cases writes one. Index queries resolve through at(), name queries through named() or
// first_named(), which differ in the records they accept. Most answers are copied into the
// caller's out pointers, but the enum texts live in two arrays that the hub keeps and replaces.
// Functions named hub_api_ hand counts, flags and objects back as the return value itself.
// param_hub_query_methods ties the functions to the message names by which they are called, so the
// rest can stay local here.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A null out pointer is skipped, so a caller may ask for just one half of a pair such as a range.
// Calls that pass a literal name T themselves: put(out, 0) with a float pointer would deduce both
// float and int and not compile.
template <typename T>
void put(T *out, T value)
{
    if (out)
        *out = value;
}

// The record at a host index; none without current data.
t_param_object *at(t_param_hub *x, long index)
{
    return param_hub_record_at(x, index);
}

t_zov_err hub_getparamname(t_param_hub *x, long index, const char **out)
{
    put<const char *>(out, nullptr);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    // The caller receives the symbol's own characters, not a copy, and must not free them.
    put<const char *>(out, r->parameter_longname->s_name);
    return ERR_NONE;
}

t_zov_err hub_getparamshortname(t_param_hub *x, long index, const char **out)
{
    put<const char *>(out, nullptr);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    put<const char *>(out, r->parameter_shortname->s_name);
    return ERR_NONE;
}

t_zov_err hub_getparamtype(t_param_hub *x, long index, int32_t *out)
{
    put<int32_t>(out, -1);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    put<int32_t>(out, r->parameter_type);
    return ERR_NONE;
}

t_zov_err hub_getparamboxclass(t_param_hub *x, long index, t_symbol **out)
{
    put<t_symbol *>(out, nullptr);
    t_param_object *r = at(x, index);
    // A record without an owner, an owner without a box and a box without a class name all end in
    // the same ERR_FAILED, with the out pointer already set to null.
    t_object *box = r && r->owner ? param_owner_box(r->owner) : nullptr;
    t_symbol *name = box ? jbox_get_zovclass(box) : nullptr;
    if (!name)
        return ERR_FAILED;
    put(out, name);
    return ERR_NONE;
}

t_zov_err hub_getparamvaluerange(t_param_hub *x, long index, float *lo, float *hi)
{
    put<float>(lo, 0);
    put<float>(hi, 0);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    // The limits come from the getters, whereas hub_api_getinfo copies the parameter_mmin and
    // parameter_mmax fields directly.
    put(lo, static_cast<float>(param_object_parameter_do_mmin_get(r)));
    put(hi, static_cast<float>(param_object_parameter_do_mmax_get(r)));
    return ERR_NONE;
}

t_zov_err hub_getparammodmode(t_param_hub *x, long index, int32_t *out)
{
    put<int32_t>(out, 0);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    // A float record reports its mode unchanged. An int record reports PARAM_MOD_ABSOLUTE or 0, so
    // its other modes read as 0. Further types keep the 0 written above and still return ERR_NONE.
    if (r->parameter_type == PARAM_TYPE_FLOAT)
        put<int32_t>(out, r->parameter_modmode);
    else if (r->parameter_type == PARAM_TYPE_INT)
        put<int32_t>(out, r->parameter_modmode == PARAM_MOD_ABSOLUTE ? PARAM_MOD_ABSOLUTE : 0);
    return ERR_NONE;
}

t_zov_err hub_getparammodrange(t_param_hub *x, long index, float *lo, float *hi)
{
    put<float>(lo, 0);
    put<float>(hi, 0);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    put(lo, static_cast<float>(r->parameter_modmin));
    put(hi, static_cast<float>(r->parameter_modmax));
    return ERR_NONE;
}

t_zov_err hub_getparamdefault(t_param_hub *x, long index, float *value, int32_t *enabled)
{
    put<float>(value, 0);
    put<int32_t>(enabled, 0);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    // The host-form value is the linear one already. In the host mode an
    // enabled initial value stands for the default; either way one is given.
    double v = r->parameter_dovaval;
    long n = 0;
    t_atom *atoms = nullptr;
    // Without an initial array n stays 0, which keeps the test below from reading atoms through a
    // null pointer.
    if (r->initial_value)
        atomarray_getatoms(r->initial_value, &n, &atoms);
    // Three things must hold together: the target flag, the record's own enable and at least one
    // stored atom. The first atom is a real value, so it goes through the linear conversion;
    // otherwise v stays parameter_dovaval.
    if ((zov_target_flags_get() & 0x08) && r->parameter_initial_enable && n > 0)
        v = param_object_real2linear(r, atom_getfloat(atoms));
    int32_t on = 1;
    put(value, static_cast<float>(v));
    put(enabled, on);
    return ERR_NONE;
}

t_zov_err hub_getparamcurrentvalue(t_param_hub *x, long index, double *out)
{
    put<double>(out, 0);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    // This is the double as stored, in contrast to hub_getparamvalue, which reads
    // parameter_automation_value and narrows it to float.
    put(out, r->parameter_dovaval);
    return ERR_NONE;
}

t_zov_err hub_getparamvalue(t_param_hub *x, long index, float *out)
{
    put<float>(out, 0);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    // A record that has lost its owner answers 0 with ERR_NONE; it does not count as missing here.
    put(out, r->owner ? static_cast<float>(r->parameter_automation_value) : 0.0f);
    return ERR_NONE;
}

t_zov_err hub_getparamvaluestring(t_param_hub *x, long index, const char **out, double value)
{
    put<const char *>(out, "");
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    // The text is made for the value passed in, not for the record's current one, so a caller can
    // ask how a value would read without setting it.
    put(out, param_object_parameter_string_get(r, nullptr, value));
    return ERR_NONE;
}

t_zov_err hub_getparamvalueeditstring(t_param_hub *x, long index, const char **out, double value)
{
    put<const char *>(out, "");
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    put(out, param_object_parameter_editstring_get(r, value));
    return ERR_NONE;
}

t_zov_err hub_geteditstringparamvalue(t_param_hub *x, long index, float *out, const char *text)
{
    put<float>(out, 0);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    // The inverse of hub_getparamvalueeditstring: typed text becomes a value, and the record
    // itself is not set by this function.
    put(out, static_cast<float>(param_object_parameter_value_get_editstring(r, text)));
    return ERR_NONE;
}

t_zov_err hub_getparamannotation(t_param_hub *x, long index, const char **title, const char **text)
{
    put<const char *>(title, "");
    put<const char *>(text, "");
    t_param_object *r = at(x, index);
    // The owner is needed for both halves, the title and the text. Once past this test the result
    // is ERR_NONE even if one or both stay empty.
    if (!r || !r->owner)
        return ERR_FAILED;
    long shown = 0;
    if (t_symbol *name = object_parameter_get_effective_annotation_name(r->owner, &shown))
        put<const char *>(title, name->s_name);
    t_object *box = param_owner_box(r->owner);
    // The box can be the owner itself, and then no annotation text is read. The text is replaced
    // only when the box gives a non-null one, so the caller keeps "" otherwise.
    if (const char *annotation = box && box != r->owner ? jbox_get_annotation(box) : nullptr)
        put(text, annotation);
    return ERR_NONE;
}

// Frees an array made by texts_of, walking to the null pointer that ends it. The parameter is a
// reference to the caller's pointer, so resetting it here makes a second call do nothing.
void free_texts(char **&texts)
{
    if (!texts)
        return;
    for (char **t = texts; *t; ++t)
        sysmem_freeptr(*t);
    sysmem_freeptr(texts);
    texts = nullptr;
}

// One text per item, kept until the next call of the same kind.
char **texts_of(const t_atom *items, t_atom_long n)
{
    // One slot more than there are items, all zeroed: 3 items give 4 pointers, and the last stays
    // null as the end mark free_texts looks for.
    auto **out = static_cast<char **>(sysmem_newptrclear(static_cast<t_ptr_size>(n + 1) * sizeof(char *)));
    if (!out)
        return nullptr;
    for (t_atom_long i = 0; i < n; ++i) {
        // An atom of a further type leaves this empty, so the item still gets a text and later
        // items keep their positions. A long 7 becomes "7" and a float 0.5 becomes "0.500000",
        // since std::to_string writes six decimals.
        std::string text;
        const t_atom *a = items + i;
        if (atom_gettype(a) == ATOM_SYMBOL)
            text = atom_getsym(a)->s_name;
        else if (atom_gettype(a) == ATOM_LONG)
            text = std::to_string(atom_getlong(a));
        else if (atom_gettype(a) == ATOM_FLOAT)
            text = std::to_string(atom_getfloat(a));
        // The extra byte holds the terminating zero, which the copy below includes.
        out[i] = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
        if (out[i])
            std::memcpy(out[i], text.c_str(), text.size() + 1);
    }
    return out;
}

// The hub keeps ownership of the array it hands out, so the caller must not free it and must be
// done with it before asking again. Names and icons are kept apart: asking for icons leaves an
// earlier names array alone, but asking for another record's names replaces it.
t_zov_err enum_texts(t_param_hub *x, long index, char ***out, int32_t *count, bool icons)
{
    put<char **>(out, nullptr);
    put<int32_t>(count, 0);
    t_param_object *r = at(x, index);
    // This return comes before anything is freed, so a failed query leaves the array from the
    // previous one in place.
    if (!r || r->parameter_type != PARAM_TYPE_ENUM)
        return ERR_FAILED;
    // A reference, so that freeing and refilling act on the hub's own field.
    char **&kept = icons ? x->enum_icons : x->enum_names;
    free_texts(kept);
    const t_atom *items = icons ? r->enum_icons : r->enum_items;
    t_atom_long n = icons ? r->enum_icon_count : r->enum_count;
    kept = texts_of(items, n);
    put(out, kept);
    // If the array could not be allocated, the count is 0 to match the null pointer, and the call
    // still returns ERR_NONE.
    put(count, static_cast<int32_t>(kept ? n : 0));
    return ERR_NONE;
}

t_zov_err hub_getparamenumnames(t_param_hub *x, long index, char ***out, int32_t *count)
{
    return enum_texts(x, index, out, count, false);
}

t_zov_err hub_getparamenumicons(t_param_hub *x, long index, char ***out, int32_t *count)
{
    return enum_texts(x, index, out, count, true);
}

t_object *box_at(t_param_hub *x, long index)
{
    t_param_object *r = at(x, index);
    return r && r->owner ? param_owner_box(r->owner) : nullptr;
}

t_zov_err hub_getparamisshowing(t_param_hub *x, long index, int32_t *out)
{
    t_object *box = box_at(x, index);
    // A missing box fails without writing to out, so the caller has to check the result before
    // reading it.
    if (!box)
        return ERR_FAILED;
    t_object *patcher = jbox_get_patcher(box);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    // The view is asked by method name. No patcher, no first view or a view without that method
    // all read as not showing, and a nonzero reply is reduced to 1.
    method showing = view ? zgetfn(view, sym("isboxshowing")) : nullptr;
    put<int32_t>(out, showing ? (fn_cast<long (*)(t_object *, t_object *)>(showing)(view, box) ? 1 : 0) : 0);
    return ERR_NONE;
}

// Gives a box's presentation rectangle in the coordinates of the outermost patcher, as x, y, width
// and height. A missing box returns ERR_NONE and leaves out untouched, whereas a box with no
// usable rectangle returns ERR_FAILED.
t_zov_err hub_getparamrect(t_param_hub *x, long index, double *out)
{
    t_object *box = box_at(x, index);
    if (!box)
        return ERR_NONE;
    t_rect rect{};
    // Both sides must be 0 for the rectangle to count as empty; one of width 0 and height 20 is
    // still reported.
    if (jbox_get_presentation_rect(box, &rect) != ERR_NONE || (rect.width == 0 && rect.height == 0))
        return ERR_FAILED;
    // Climbs from patcher to enclosing box until a patcher has no box or a box no patcher. A box
    // at (10, 20) in a patcher shown by a box at (100, 50) with offset (-5, 0) ends at x = 10 +
    // 100 - 5 = 105 and y = 20 + 50 + 0 = 70. The size is not changed.
    for (t_object *p = jbox_get_patcher(box); p;) {
        t_object *outer = jpatcher_get_box(p);
        if (!outer)
            break;
        t_pt pos{};
        jbox_get_presentation_position(outer, &pos);
        long ac = 0;
        t_atom *av = nullptr;
        double dx = 0, dy = 0;
        // An outer box without this attribute, or with fewer than two atoms in it, adds just its
        // position.
        if (object_attr_getvalueof(outer, sym("offset"), &ac, &av) == ERR_NONE && ac >= 2) {
            dx = atom_getfloat(av);
            dy = atom_getfloat(av + 1);
        }
        sysmem_freeptr(av);
        rect.x += pos.x + dx;
        rect.y += pos.y + dy;
        p = jbox_get_patcher(outer);
    }
    if (out) {
        out[0] = rect.x;
        out[1] = rect.y;
        out[2] = rect.width;
        out[3] = rect.height;
    }
    return ERR_NONE;
}

// The answer is the mode's place in the array below: Toggle 0, Cycle 1, Momentary 2. Reordering
// the names would change what callers receive. An unknown mode leaves -1 but returns ERR_NONE.
t_zov_err hub_getparambuttonmode(t_param_hub *x, long index, int32_t *out)
{
    put<int32_t>(out, -1);
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_FAILED;
    const char *modes[] = {"Toggle", "Cycle", "Momentary"};
    // Symbols of equal text share one pointer, so comparing pointers is enough.
    for (int32_t i = 0; i < 3; ++i)
        if (r->parameter_button_mode == sym(modes[i]))
            put(out, i);
    return ERR_NONE;
}

t_zov_err hub_paramautomationstate(t_param_hub *x, long index, long bits, long set)
{
    // Sets or clears just the given bits. With a state of 5, bits 2 and set 1 give 7, while bits 4
    // and set 0 give 1. An index without a record is ignored.
    if (t_param_object *r = at(x, index))
        r->parameter_automation_state = set ? (r->parameter_automation_state | static_cast<int32_t>(bits))
                                            : (r->parameter_automation_state & ~static_cast<int32_t>(bits));
    return ERR_NONE;
}

t_zov_err hub_assignment_changed(t_param_hub *x, long index, long kind, const char *text)
{
    t_param_object *r = at(x, index);
    if (!r)
        return ERR_NONE;
    // A null text is stored as the empty symbol, so these fields do not become null through this
    // call. A kind outside 1 to 3 changes nothing.
    t_symbol *s = sym(text ? text : "");
    if (kind == 1)
        r->parameter_assignment_text_midi = s;
    else if (kind == 2)
        r->parameter_assignment_text_key = s;
    else if (kind == 3)
        r->parameter_assignment_text_macro = s;
    return ERR_NONE;
}

// The first listed record of the name that passes the test.
template <typename Test>
t_param_object *named(t_param_hub *x, t_symbol *name, Test test)
{
    if (!x->current || !x->current->records || !x->current->listed || !name)
        return nullptr;
    return x->current->listed->first(name, test);
}

// The owner is part of the test because both callers pass it straight on to the parameter
// interface.
t_param_object *automatable_named(t_param_hub *x, t_symbol *name)
{
    return named(x, name, [](const t_param_object *r) {
        return r->owner && param_object_is_numeric(r) && !r->parameter_bogus &&
               r->parameter_invisible == PARAM_VISIBILITY_AUTOMATED;
    });
}

t_zov_err hub_getparamvaluebyname(t_param_hub *x, t_symbol *name, double *out)
{
    put<double>(out, 0);
    t_param_object *r = automatable_named(x, name);
    if (!r)
        return ERR_FAILED;
    // The result is whatever the parameter interface returns, so finding the record does not by
    // itself mean success.
    return object_parameter_value_get(r->owner, 0, 2, out);
}

t_zov_err hub_setparamvaluebyname(t_param_hub *x, t_symbol *name, double value)
{
    t_param_object *r = automatable_named(x, name);
    if (!r)
        return ERR_FAILED;
    double normalised = 0;
    // The result of the set is not passed on: ERR_NONE says that a matching record was found, not
    // that the value was taken.
    object_parameter_value_set(r->owner, 1, &normalised, &value, 1);
    return ERR_NONE;
}

t_param_object *first_named(t_param_hub *x, t_symbol *name, bool unbogus)
{
    return param_hub_first_named(x, name, unbogus);
}

// The reply is three pairs in six atoms: a key symbol followed by its value. An unknown name also
// returns ERR_NONE, so a caller has to look at the count, which is then 0.
t_zov_err hub_getparaminfobyname(t_param_hub *x, t_symbol *name, long *count, t_atom **atoms)
{
    if (!count || !atoms)
        return ERR_NONE;
    t_param_object *r = first_named(x, name, false);
    if (!r) {
        *count = 0;
        return ERR_NONE;
    }
    char alloc = 0;
    // The count is checked as well as the result because the six writes below need room for six
    // atoms.
    if (atom_alloc_array(6, count, atoms, &alloc) != ERR_NONE || *count < 6)
        return ERR_NONE;
    atom_setsym(*atoms, sym("min"));
    atom_setfloat(*atoms + 1, object_attr_getfloat(r, sym("parameter_mmin")));
    atom_setsym(*atoms + 2, sym("zez"));
    atom_setfloat(*atoms + 3, object_attr_getfloat(r, sym("parameter_mmax")));
    atom_setsym(*atoms + 4, sym("units"));
    atom_setsym(*atoms + 5, r->parameter_units);
    *count = 6;
    return ERR_NONE;
}

// Looks at the low four bits together: 0x03 and 0x08 list the same records, while 0x10 lists none.
bool listed_by(long filter)
{
    return (filter & 0x0f) != 0;
}

void *hub_api_getparamcount(t_param_hub *x, long filter)
{
    // Pointer-sized, since the count travels back in the returned pointer and the caller converts
    // it to an integer again.
    t_ptr_int n = 0;
    if (listed_by(filter) && x->current)
        for (t_param_object *r : param_hub_records(x->current->records))
            n += r->parameter_bogus == 0;
    return reinterpret_cast<void *>(n);
}

void *hub_api_getparamnames(t_param_hub *x, long filter)
{
    std::vector<t_atom> names;
    if (listed_by(filter) && x->current)
        for (t_param_object *r : param_hub_records(x->current->records))
            if (!r->parameter_bogus) {
                names.emplace_back();
                atom_setsym(&names.back(), r->parameter_longname);
            }
    // A new array is made for each call and the hub keeps no reference to it. The records pass the
    // same test as in hub_api_getparamcount, so length and count agree while the records stay
    // unchanged.
    return atomarray_new(static_cast<long>(names.size()), names.data());
}

void *hub_api_verify_paramname(t_param_hub *x, t_symbol *name)
{
    // Wider than automatable_named: a numeric record passes even without an owner or when it is
    // not visible to automation.
    t_ptr_int found = named(x, name, [](const t_param_object *r) {
        return !r->parameter_bogus && param_object_is_numeric(r);
    }) != nullptr;
    return reinterpret_cast<void *>(found);
}

void *hub_api_param_object_fromparamname(t_param_hub *x, t_symbol *name)
{
    return first_named(x, name, false);
}

void *hub_api_box_fromparamname(t_param_hub *x, t_symbol *name)
{
    t_param_object *r = first_named(x, name, false);
    if (!r || !r->owner)
        return nullptr;
    t_object *box = param_owner_box(r->owner);
    // An owner without a box stands in for it, so a found record with an owner gives a non-null
    // result.
    return box ? box : r->owner;
}

t_zov_err hub_api_getinfo(t_param_hub *x, t_symbol *name, t_parameter_info *info)
{
    // Passes true where the other callers of first_named pass false.
    t_param_object *r = first_named(x, name, true);
    if (!r || !info)
        return ERR_FAILED;
    info->owner = r->owner;
    info->longname = r->parameter_longname;
    info->shortname = r->parameter_shortname;
    info->type = r->parameter_type;
    info->minimum = r->parameter_mmin;
    info->maximum = r->parameter_mmax;
    // Relies on the order of the type constants: those below PARAM_TYPE_BLOB count as numeric. A
    // new type has to be placed with that in mind.
    info->numeric = r->parameter_type < PARAM_TYPE_BLOB ? 1 : 0;
    return ERR_NONE;
}

// The cast to method drops the function's signature, so a caller must pass exactly the arguments
// the function declares.
void add_direct(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

} // namespace

// Whether a record of the asker's name table other than the asker has the
// automapping index.
long hub_automappingindexexists(t_param_hub *, t_atom_long index, t_param_object *asker)
{
    t_hashtab *names = asker ? param_hub_name_table_for(asker->table_name) : nullptr;
    // Index 0 means no mapping here and is reported as not taken, without a search.
    if (!names || !index)
        return 0;
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(names, &n, &keys);
    long found = 0;
    for (long i = 0; i < n && !found; ++i) {
        void *o = nullptr;
        hashtab_lookup(names, keys[i], &o);
        auto *r = static_cast<t_param_object *>(o);
        // The asker is skipped, so a record does not clash with its own index. A key whose lookup
        // gives nothing leaves o null and is passed over.
        found = r && r != asker && !r->parameter_bogus && r->parameter_mapping_index == index;
    }
    sysmem_freeptr(keys);
    return found;
}

// Texts handed out earlier become invalid here. Both pointers are null afterwards, so a repeated
// call has no effect.
void param_hub_free_enum_arrays(t_param_hub *x)
{
    free_texts(x->enum_names);
    free_texts(x->enum_icons);
}

// The strings are what callers look the functions up by, so renaming a function is harmless but
// changing its string breaks its callers.
void param_hub_query_methods(t_class *c)
{
    add_direct(c, fn_cast<method>(hub_getparamname), "getparamname");
    add_direct(c, fn_cast<method>(hub_getparamshortname), "getparamshortname");
    add_direct(c, fn_cast<method>(hub_getparamtype), "getparamtype");
    add_direct(c, fn_cast<method>(hub_getparamboxclass), "getparamboxclass");
    add_direct(c, fn_cast<method>(hub_getparamvaluerange), "getparamvaluerange");
    add_direct(c, fn_cast<method>(hub_getparammodmode), "getparammodmode");
    add_direct(c, fn_cast<method>(hub_getparammodrange), "getparammodrange");
    add_direct(c, fn_cast<method>(hub_getparamdefault), "getparamdefault");
    add_direct(c, fn_cast<method>(hub_getparamcurrentvalue), "getparamcurrentvalue");
    add_direct(c, fn_cast<method>(hub_getparamvalue), "getparamvalue");
    add_direct(c, fn_cast<method>(hub_getparamvaluestring), "getparamvaluestring");
    add_direct(c, fn_cast<method>(hub_getparamvalueeditstring), "getparamvalueeditstring");
    add_direct(c, fn_cast<method>(hub_geteditstringparamvalue), "geteditstringparamvalue");
    add_direct(c, fn_cast<method>(hub_getparamenumnames), "getparamenumnames");
    add_direct(c, fn_cast<method>(hub_getparamenumicons), "getparamenumicons");
    add_direct(c, fn_cast<method>(hub_getparamisshowing), "getparamisshowing");
    add_direct(c, fn_cast<method>(hub_getparamrect), "getparamrect");
    add_direct(c, fn_cast<method>(hub_getparambuttonmode), "getparambuttonmode");
    add_direct(c, fn_cast<method>(hub_getparamannotation), "getparamannotation");
    add_direct(c, fn_cast<method>(hub_paramautomationstate), "paramautomationstate");
    add_direct(c, fn_cast<method>(hub_assignment_changed), "assignment_changed");
    add_direct(c, fn_cast<method>(hub_getparamvaluebyname), "getparamvaluebyname");
    add_direct(c, fn_cast<method>(hub_setparamvaluebyname), "setparamvaluebyname");
    add_direct(c, fn_cast<method>(hub_getparaminfobyname), "getparaminfobyname");
    add_direct(c, fn_cast<method>(hub_api_getparamcount), "api_getparamcount");
    add_direct(c, fn_cast<method>(hub_api_getparamnames), "api_getparamnames");
    add_direct(c, fn_cast<method>(hub_api_verify_paramname), "api_verify_paramname");
    add_direct(c, fn_cast<method>(hub_api_param_object_fromparamname), "api_param_object_fromparamname");
    add_direct(c, fn_cast<method>(hub_api_box_fromparamname), "api_box_fromparamname");
    add_direct(c, fn_cast<method>(hub_api_getinfo), "api_getinfo");
    add_direct(c, fn_cast<method>(hub_automappingindexexists), "automappingindexexists");
}
