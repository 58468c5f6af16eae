// Choosing a loading record's long name: unique in the holder's name table,
// taking over the name and record of a deleted box where one waits.
#include "parameters/hub/param_hub_longname.h"

#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_param_object *held_by(t_hashtab *names, t_symbol *name)
{
    void *held = nullptr;
    if (!names || hashtab_lookup(names, name, &held) != ERR_NONE)
        return nullptr;
    return static_cast<t_param_object *>(held);
}

// Records in either state give up their name to a loading one; only state 2 can also pass on its
// settings, in adopt.
bool kept_record(const t_param_object *r)
{
    return r && (r->parameter_bogus == 2 || r->parameter_bogus == 3);
}

// An absent controller or attribute counts as 0.
long counter(t_object *controller, const char *name)
{
    return controller && object_attr_get(controller, sym(name)) ? object_attr_getlong(controller, sym(name)) : 0;
}

bool undoing_or_redoing(t_param_object *x)
{
    t_object *patcher = nullptr;
    if (x->owner)
        object_obex_lookup(x->owner, sym("#P"), &patcher);
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    return counter(controller, "undoing") || counter(controller, "redoing");
}

// Null covers an empty source and a failed allocation alike, so callers set their count to 0 when
// they get it.
t_atom *copy_atoms(const t_atom *src, t_atom_long n)
{
    if (!src || n <= 0)
        return nullptr;
    auto *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
    if (out)
        std::copy(src, src + n, out);
    return out;
}

template <typename T>
void replace_object(T *&field, T *value)
{
    if (field)
        object_free(field);
    field = value;
}

// An undo or redo gives the box back: the record it had comes back whole.
void copy_settings(t_param_object *to, t_param_object *from)
{
    to->parameter_longname = from->parameter_longname;
    param_hub_renamed(to);
    to->parameter_shortname = from->parameter_shortname;
    to->parameter_order = from->parameter_order;
    to->parameter_index = from->parameter_index;
    to->parameter_automation_state = from->parameter_automation_state;
    to->parameter_dirty = from->parameter_dirty;
    to->parameter_assignment_text_midi = from->parameter_assignment_text_midi;
    to->parameter_assignment_text_key = from->parameter_assignment_text_key;
    to->parameter_assignment_text_macro = from->parameter_assignment_text_macro;
    to->parameter_mapping_index = from->parameter_mapping_index;
    to->parameter_learning_mode = from->parameter_learning_mode;
    to->parameter_fileref_path = from->parameter_fileref_path;
    to->parameter_fileref_displaypath = from->parameter_fileref_displaypath;
    to->parameter_fileref_displayname = from->parameter_fileref_displayname;
    to->in_abstraction = from->in_abstraction;
    to->parameter_type = from->parameter_type;
    to->parameter_type_enable = from->parameter_type_enable;
    to->parameter_mmin = from->parameter_mmin;
    to->parameter_mmax = from->parameter_mmax;
    sysmem_freeptr(to->enum_items);
    to->enum_items = copy_atoms(from->enum_items, from->enum_count);
    to->enum_count = to->enum_items ? from->enum_count : 0;
    sysmem_freeptr(to->enum_icons);
    to->enum_icons = copy_atoms(from->enum_icons, from->enum_icon_count);
    to->enum_icon_count = to->enum_icons ? from->enum_icon_count : 0;
    to->parameter_lmin = from->parameter_lmin;
    to->parameter_lmax = from->parameter_lmax;
    to->parameter_modmode = from->parameter_modmode;
    to->parameter_modmin = from->parameter_modmin;
    to->parameter_modmax = from->parameter_modmax;
    to->parameter_initial_enable = from->parameter_initial_enable;
    // Cloned, not shared, because the record copied from is freed at the end of the load.
    replace_object(to->initial_value, from->initial_value ? atomarray_clone(from->initial_value) : nullptr);
    to->parameter_unitstyle = from->parameter_unitstyle;
    to->parameter_exponent = from->parameter_exponent;
    to->parameter_steps = from->parameter_steps;
    to->parameter_speedlim = from->parameter_speedlim;
    to->parameter_defer = from->parameter_defer;
    to->parameter_units = from->parameter_units;
    to->parameter_info = from->parameter_info;
    to->parameter_annotation_name = from->parameter_annotation_name;
    to->parameter_invisible = from->parameter_invisible;
    // The two blob locks are taken in turn, never together, so no order between them can deadlock;
    // the old blob is freed once neither is held.
    systhread_mutex_lock(from->blob_mutex);
    t_atomarray *blob = from->blob_value ? atomarray_clone(from->blob_value) : nullptr;
    systhread_mutex_unlock(from->blob_mutex);
    systhread_mutex_lock(to->blob_mutex);
    t_atomarray *old_blob = to->blob_value;
    to->blob_value = blob;
    systhread_mutex_unlock(to->blob_mutex);
    if (old_blob)
        object_free(old_blob);
    replace_object(to->overrides, from->overrides ? dictionary_clone(from->overrides) : nullptr);
    to->parameter_osc_enabled = from->parameter_osc_enabled;
    to->parameter_osc_name = from->parameter_osc_name;
    to->parameter_osc_valuemode = from->parameter_osc_valuemode;
    to->report_change = 1;
    to->loaded = 1;
}

// Clears the way for x to be entered under name: x's older entry and the kept record's entries
// leave the tables. Settings come over just for state 2 during an undo or redo; otherwise x keeps
// its own.
void adopt(t_param_object *x, t_param_object *kept, t_symbol *name, t_hashtab *names, t_hashtab *reverse)
{
    bool replaying = undoing_or_redoing(x);
    param_object_drop_old_name(x, names, reverse);
    if (kept->parameter_bogus == 2 && replaying)
        copy_settings(x, kept);
    x->parameter_bogus = 0;
    // The entry is removed without freeing the record, which the caller still uses as
    // choice.replaced and frees later.
    hashtab_chuckkey(names, name);
    if (reverse)
        hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(kept));
    kept->table_name = sym("");
}

// base is at most 255 characters, so with brackets, up to 20 characters of number and the closing
// zero it needs 278 of the 300.
t_symbol *numbered(const std::string &base, long n)
{
    char text[300];
    std::snprintf(text, sizeof text, "%s[%ld]", base.c_str(), n);
    return sym(text);
}

} // namespace

// The reverse table knows the name x is listed under, even if x's own field has changed since. The
// name's entry goes only while it still points to x, so another record's listing is left alone.
void param_object_drop_old_name(t_param_object *x, t_hashtab *names, t_hashtab *reverse)
{
    t_symbol *old = nullptr;
    if (!reverse || hashtab_lookupsym(reverse, reinterpret_cast<t_symbol *>(x), &old) != ERR_NONE || !old)
        return;
    if (held_by(names, old) == x)
        hashtab_chuckkey(names, old);
    hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(x));
}

// In the answer, stop means x already holds the name and is not to be entered again; replaced is a
// record whose place x takes and which the caller must free.
param_name_choice param_object_choose_longname(t_param_object *x, t_symbol *candidate, t_hashtab *names,
                                               t_hashtab *reverse)
{
    param_name_choice choice{false, candidate, nullptr, false};
    // Without a table the candidate is taken as it is.
    if (!names)
        return choice;
    t_param_object *held = held_by(names, candidate);
    if (held == x) {
        choice.stop = true;
        return choice;
    }
    if (kept_record(held)) {
        adopt(x, held, candidate, names, reverse);
        choice.replaced = held;
        return choice;
    }
    if (!held) {
        // Has to be read before the drop below, which removes the entry it looks for.
        choice.renamed = reverse && hashtab_hasentry(reverse, reinterpret_cast<t_symbol *>(x));
        param_object_drop_old_name(x, names, reverse);
        return choice;
    }
    const char *text = candidate->s_name;
    // The number is left off, so "gain[3]" starts again from "gain" and does not become
    // "gain[3][1]".
    std::string base(text, std::min<size_t>(std::strcspn(text, "["), 255));
    long lo = 1;
    // The numbers from 1 to the size plus one outnumber the names in the table, so at least one of
    // them is free.
    long hi = std::max<long>(2, static_cast<long>(hashtab_getsize(names)) + 1);
    // A halving search for a free number. In a table of just gain and gain[1], hi starts at 3: 2
    // is free, so hi becomes 1; 1 is held, so both bounds become 2; 2 is free again and chosen. A
    // gap can be passed over: with just gain and gain[2], the answer is gain[3].
    for (;;) {
        auto mid = static_cast<long>((lo + hi) * 0.5 + 0.5);
        t_symbol *name = numbered(base, mid);
        t_param_object *other = held_by(names, name);
        if (!other) {
            // At the low end of the range no lower number is left to try.
            if (lo >= mid) {
                param_object_drop_old_name(x, names, reverse);
                choice.name = name;
                return choice;
            }
            hi = mid - 1;
        } else if (other == x) {
            choice.stop = true;
            choice.name = name;
            return choice;
        } else if (kept_record(other)) {
            // Listed under one name only: a name it held before goes.
            param_object_drop_old_name(x, names, reverse);
            hashtab_chuckkey(names, name);
            if (reverse)
                hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(other));
            other->table_name = sym("");
            choice.name = name;
            choice.replaced = other;
            return choice;
        } else {
            // The upper bound is pushed above the old lo, so the search goes on when the last
            // number of the range is held.
            hi = std::max(hi, lo + 1);
            lo = mid + 1;
        }
    }
}
