// A record joining its hub: the holder, the speed-limit clock, the identity
// saved for its box, a unique long name, both name tables and a first value.
#include "parameters/flow/param_dataclock.h"
#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "parameters/hub/param_hub_longname.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/patcher_passes.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// What the hub kept for the box.
struct cached_identity {
    t_symbol *longname = nullptr;
    t_symbol *shortname = nullptr;
    // -1 stands for none; loadfn takes an order of 0 or more.
    t_atom_long order = -1;
    // value and overrides belong to the caller of read_cache, which frees them or, for overrides,
    // hands them to the record.
    t_atomarray *value = nullptr;
    t_dictionary *overrides = nullptr;
};

// Gives the atom as a symbol once resolved; an object that comes out instead is freed, and the
// name counts as missing.
t_symbol *name_atom(t_param_object *x, const t_atom *a)
{
    t_atom fixed;
    param_object_atomlist_fix_objects(x, 1, const_cast<t_atom *>(a), &fixed, 0);
    if (atom_gettype(&fixed) == ATOM_SYMBOL)
        return atom_getsym(&fixed);
    if (atom_gettype(&fixed) == ATOM_OBJECT && atom_getobj(&fixed))
        object_free(atom_getobj(&fixed));
    return nullptr;
}

bool is_dictionary(const t_atom *a)
{
    return atom_gettype(a) == ATOM_OBJECT && atom_getobj(a) &&
           object_classname(atom_getobj(a)) == sym("dictionary");
}

// Reads up to four atoms in fixed order: long name, short name, order, value. If the hub gave no
// overrides through the pointer, a dictionary may follow them. With five atoms ending in a
// dictionary, it is cloned, the count drops to 4, and all four fields are read.
cached_identity read_cache(t_param_object *x, t_object *hub, t_symbol *path)
{
    cached_identity c;
    if (!hub || !zgetfn(hub, sym("getcachedvalsforboxpath")))
        return c;
    t_dictionary *overrides = nullptr;
    auto *answer = static_cast<t_atomarray *>(object_method(hub, sym("getcachedvalsforboxpath"), path, &overrides));
    c.overrides = overrides;
    if (!answer)
        return c;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(answer, &ac, &av);
    if (!c.overrides && ac > 0 && is_dictionary(av + ac - 1)) {
        c.overrides = dictionary_clone(reinterpret_cast<t_dictionary *>(atom_getobj(av + ac - 1)));
        --ac;
    }
    if (ac >= 1)
        c.longname = name_atom(x, av);
    if (ac >= 2 && ac <= 4)
        c.shortname = name_atom(x, av + 1);
    if (ac >= 3 && ac <= 4 && (atom_gettype(av + 2) == ATOM_LONG || atom_gettype(av + 2) == ATOM_FLOAT))
        c.order = atom_getlong(av + 2);
    if (ac == 4 && atom_gettype(av + 3) == ATOM_OBJECT && atom_getobj(av + 3) &&
        object_classname(atom_getobj(av + 3)) == sym("atomarray"))
        c.value = atomarray_clone(static_cast<t_atomarray *>(atom_getobj(av + 3)));
    object_free(answer);
    return c;
}

// A record without a name takes its box's scripting name, else a name of
// its class unique in the holder.
bool take_default_name(t_param_object *x, t_object *holder)
{
    if (x->parameter_longname->s_name[0])
        return false;
    t_object *box = param_owner_box(x->owner);
    t_symbol *name = box ? jbox_get_varname(box) : nullptr;
    if (!name || !name->s_name[0]) {
        t_symbol *base = object_classname(x->owner);
        name = jpatcher_uniqueboxname(holder, &base);
        if (!name)
            name = base;
    }
    x->parameter_longname = name;
    param_hub_renamed(x);
    return true;
}

t_symbol *box_path(t_param_object *x)
{
    t_object *valueof = param_object_get_valueof(x);
    t_symbol *path = valueof && param_owner_box(x->owner) ? object_attr_getsym(valueof, sym("parameter_path")) : nullptr;
    return path ? path : sym("");
}

// A box being made has no id or patcher yet, and a subpatcher being read
// is not in its box yet: the box path would miss a part.
bool box_unplaced(t_param_object *x, t_object *holder)
{
    t_object *box = param_owner_box(x->owner);
    if (!box)
        return false;
    auto *b = reinterpret_cast<t_jbox *>(box);
    if (!jbox_get_patcher(box) || !b->b_id || !b->b_id->s_name[0])
        return true;
    // Walks outwards: a box in a subpatcher of the holder leads from that subpatcher to its own
    // box and on to the holder, where the loop ends and the box counts as placed. A patcher
    // without a box means unplaced if it has a parent, and is otherwise a top level of its own.
    for (t_object *p = jbox_get_patcher(box); p && p != holder;) {
        t_object *outer = jpatcher_get_box(p);
        if (!outer)
            return jpatcher_get_parentpatcher(p) != nullptr;
        p = jbox_get_patcher(outer);
    }
    return false;
}

// A patcher with a file path between the owner and the holder is enough; the holder's own file
// does not count, as the walk stops there.
bool in_abstraction(t_param_object *x, t_object *holder)
{
    t_object *p = nullptr;
    object_obex_lookup(x->owner, _sym_pound_P, &p);
    for (; p && p != holder; p = jpatcher_get_parentpatcher(p)) {
        t_symbol *file = object_attr_get(p, sym("filepath")) ? object_attr_getsym(p, sym("filepath")) : nullptr;
        if (file && file->s_name[0])
            return true;
    }
    return false;
}

// Takes ownership of overrides: the dictionary stays with the record in place of the one before.
// Null leaves the record as it was.
void apply_overrides(t_param_object *x, t_dictionary *overrides)
{
    if (!overrides)
        return;
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(overrides, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i) {
            // loadfn settles these two itself; setting the long name here would bypass the choice
            // of a unique one.
            if (keys[i] == sym("parameter_longname") || keys[i] == sym("parameter_order"))
                continue;
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(overrides, keys[i], &ac, &av) == ERR_NONE && ac > 0)
                object_attr_setvalueof(x, keys[i], ac, av);
        }
        dictionary_freekeys(overrides, n, keys);
    }
    if (x->overrides)
        object_free(x->overrides);
    x->overrides = overrides;
}

// Picks up a value left with the owner before the record loaded. It is used only when there is no
// enabled initial value, but it is taken off the owner and freed in either case.
void take_early_value(t_param_object *x)
{
    t_object *early = nullptr;
    if (!x->owner || object_obex_lookup(x->owner, sym("earlyarrival"), &early) != ERR_NONE || !early)
        return;
    if ((!x->initial_value || !x->parameter_initial_enable) && object_classname(early) == sym("atomarray")) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(early), &ac, &av);
        if (ac > 0) {
            x->pending_value = atom_getfloat(av);
            x->pending_value_kind = 2;
        }
    }
    object_obex_chuck(x->owner, sym("earlyarrival"));
    object_free(early);
}

void normalise_host_value(t_param_object *x)
{
    if (!param_object_is_numeric(x))
        return;
    double v = x->parameter_dovaval;
    if (x->parameter_type == PARAM_TYPE_ENUM) {
        // With no items the top is held at 0, since clamp needs an upper bound not below its lower
        // one. With 3 items the top is 2, so 4.6 becomes 2.
        double top = std::max<double>(0, static_cast<double>(x->enum_count - 1));
        v = param_round(std::clamp(v, 0.0, top));
    } else {
        v = param_object_clip_and_step(x, v);
        if (x->parameter_type == PARAM_TYPE_INT)
            v = param_round(v);
    }
    x->parameter_dovaval = v;
}

void set_first_value(t_param_object *x, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return;
    param_state_scope state(x, PARAM_STATE_PATCHER | PARAM_STATE_REPORT);
    param_object_set_attr(x, "parameter_zovval", ac, av);
}

// An enabled initial value is set at once unless the holder is still in its top-level load or
// answers isinzovtilde; then it is set here only if the hub has already gathered. Without a hub,
// such a value is not set here.
bool initial_now(t_param_object *x, t_object *holder, t_object *hub)
{
    if (!x->initial_value || !x->parameter_initial_enable)
        return false;
    bool later = jpatcher_in_toplevel_load(holder) || object_method(holder, sym("isinzovtilde"));
    return !later || (hub && object_method(hub, sym("has_gathered")));
}

// Files the record both ways, record to name and name to record, making room before each store. In
// the reverse table the record's pointer itself serves as the key.
void enter(t_param_object *x, t_object *hub, t_hashtab *names, t_hashtab *reverse, t_param_object *replaced)
{
    if (reverse) {
        param_hub_table_room(reverse, reinterpret_cast<t_symbol *>(x));
        hashtab_storeflags(reverse, reinterpret_cast<t_symbol *>(x), x->parameter_longname, CONTAINER_FLAG_DATA);
    }
    if (!names)
        return;
    param_hub_table_room(names, x->parameter_longname);
    auto *h = param_hub_is(hub) ? reinterpret_cast<t_param_hub *>(hub) : nullptr;
    // The hub puts this record in the replaced one's place in its lists.
    if (h)
        h->replacing = replaced;
    hashtab_storeflags(names, x->parameter_longname, x, CONTAINER_FLAG_REF);
    // Cleared straight after the one store it is meant for, or the next record entered could be
    // put in the replaced one's place too.
    if (h)
        h->replacing = nullptr;
}

} // namespace

// Can be called more than once. While the box is not placed it leaves without setting loaded, so a
// later call can do the work; a loaded record in the same holder is left alone, and a change of
// holder runs the steps again.
void param_object_loadfn(t_param_object *x)
{
    t_object *holder = param_object_toplevelpatcher(x);
    if (!holder || (x->parameter_bogus && !x->loaded) || box_unplaced(x, holder))
        return;
    if (x->patcher != holder) {
        if (x->patcher)
            object_detach_byptr(x, x->patcher);
        object_attach_byptr_register(x, holder, _sym_nobox);
        x->patcher = holder;
    } else if (x->loaded) {
        return;
    }
    t_object *hub = parameter_get_hub_for_patcher(holder, 1);
    if (!hub)
        cpost("missing phub in loadfn");
    else
        param_object_get_hub(x); // attached here, on the main thread, not by a value from another thread
    if (x->speedlim_clock)
        object_free(x->speedlim_clock);
    t_object *scheduler = hub ? static_cast<t_object *>(object_method(hub, sym("getscheduler"))) : nullptr;
    x->speedlim_clock = param_dataclock_new(x, param_object_speedlim_cfn, scheduler);
    x->table_name = param_object_patcher_to_hashtab_name(holder);
    t_hashtab *names = param_hub_name_table_for(x->table_name);
    t_hashtab *reverse = param_hub_reverse_table_for(x->table_name);
    if (!names)
        cpost("missing htab in loadfn");
    if (!reverse)
        cpost("missing rtab in loadfn");

    cached_identity cache = read_cache(x, hub, box_path(x));
    // A kept name wins over the record's own, and has to be in place before take_default_name,
    // which acts just on an empty name.
    if (cache.longname && cache.longname->s_name[0]) {
        x->parameter_longname = cache.longname;
        param_hub_renamed(x);
    }
    bool long_changed = take_default_name(x, holder);
    param_name_choice choice = param_object_choose_longname(x, x->parameter_longname, names, reverse);
    // The table already holds this record under the chosen name, so nothing is entered; the two
    // clones from the cache still have to be freed.
    if (choice.stop) {
        if (choice.name != x->parameter_longname) {
            x->parameter_longname = choice.name;
            param_hub_renamed(x);
            param_object_touch(x, "parameter_longname");
        }
        x->loaded = 1;
        if (cache.value)
            object_free(cache.value);
        if (cache.overrides)
            object_free(cache.overrides);
        return;
    }
    long_changed |= choice.renamed;
    if (choice.name != x->parameter_longname) {
        t_symbol *old = nullptr;
        // The name given up is remembered until the end, where it goes out with the rename
        // message. If "gain" is taken and "gain[1]" is chosen, old_longname holds "gain".
        if (object_obex_lookupsym(x, sym("old_longname"), &old) != ERR_NONE || !old)
            object_obex_storesym(x, sym("old_longname"), x->parameter_longname);
        else
            param_object_drop_old_name(x, names, reverse);
        x->parameter_longname = choice.name;
        param_hub_renamed(x);
        long_changed = true;
    }
    bool short_changed = false;
    // The kept name comes first, then the record's own, then the long name, which is final by now,
    // so a numbered name is carried over with its number.
    t_symbol *shortname = cache.shortname && cache.shortname->s_name[0] ? cache.shortname : x->parameter_shortname;
    if (!shortname->s_name[0])
        shortname = x->parameter_longname;
    if (shortname != x->parameter_shortname) {
        x->parameter_shortname = shortname;
        short_changed = true;
    }
    if (cache.order >= 0 && cache.order != x->parameter_order)
        x->parameter_order = cache.order;
    x->in_abstraction = in_abstraction(x, holder) ? 1 : 0;

    t_param_object *replaced = choice.replaced;
    enter(x, hub, names, reverse, replaced);
    if (replaced && hub)
        object_method(hub, sym("substitute_curdata"), replaced, x);
    // Comes before the value steps, because type, range or enum settings among the overrides
    // decide how a value is clipped.
    apply_overrides(x, cache.overrides);
    x->loaded = 1;

    // The kept value counts only if a record in state 3 is being replaced; otherwise it is dropped
    // and the early or initial value gets its turn.
    if (cache.value && !(replaced && replaced->parameter_bogus == 3)) {
        object_free(cache.value);
        cache.value = nullptr;
    }
    if (!cache.value)
        take_early_value(x);
    normalise_host_value(x);
    if (cache.value) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(cache.value, &ac, &av);
        set_first_value(x, ac, av);
        object_free(cache.value);
    } else if (initial_now(x, holder, hub)) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(x->initial_value, &ac, &av);
        set_first_value(x, ac, av);
    }
    x->parameter_automation_value = x->parameter_dovaval;
    // The replaced record is still read above, so it is freed only now, and the hub forgets it
    // first so as not to keep a pointer to it.
    if (replaced) {
        param_hub_forget_record(hub, replaced);
        object_free(replaced);
    }
    if (x->owner && x->parameter_index >= 0) {
        t_object *device = param_object_get_plugdevice(x);
        x->parameter_automation_state =
            device ? static_cast<int32_t>(reinterpret_cast<t_ptr_int>(
                         object_method(device, sym("getparameterstate"), reinterpret_cast<void *>(x->parameter_index))))
                   : 0;
    }
    // Notices go out last, when the record is whole. old_longname is taken off before the rename
    // message, so a later load does not announce the same change again.
    if (long_changed) {
        param_object_touch(x, "parameter_longname");
        t_symbol *old = nullptr;
        if (object_obex_lookupsym(x, sym("old_longname"), &old) == ERR_NONE && old && old->s_name[0]) {
            object_obex_chuck(x, sym("old_longname"));
            object_notify(x, sym("rename"), old);
        }
    }
    if (short_changed)
        param_object_touch(x, "parameter_shortname");
}
