// The parameter record: its class, its making and freeing, what it hears
// from its owner, patcher and hub, and what happens when the owner goes.
#include "parameters/record/param_object.h"

#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "parameters/object/param_link.h"
#include "parameters/attributes/attr_param.h"
#include "zov/param_global.h"
#include "parameters/record/param_attr_util.h"
#include "core/object/messages/dispatch.h"
#include "zov/parameter.h"

#include "patcher/documents/localize.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <vector>
#include <string>

namespace {

// Set at the end of param_object_initclass; while it is null no record can be made and
// param_object_is answers false.
t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Run by the record's qelem, so the device is called from the low-priority queue and not from
// whoever set the qelem.
void gesture_qfn(t_param_object *x)
{
    if (t_object *device = param_object_get_plugdevice(x))
        object_method(device, sym("begingesture"));
}

// Without a current value the owner yields nothing to keep.
void keep_saved_value(t_param_object *x)
{
    // Object atoms in saved_value are clones made by param_object_atomlist_fix_objects, so the
    // record owns them and must free them before the array that holds them.
    for (t_atom_long i = 0; i < x->saved_value_count; ++i)
        if (atom_gettype(x->saved_value + i) == ATOM_OBJECT)
            object_free(atom_getobj(x->saved_value + i));
    sysmem_freeptr(x->saved_value);
    x->saved_value = nullptr;
    x->saved_value_count = 0;
    long ac = 0;
    t_atom *av = nullptr;
    // The old value is already gone at this point, so a failed or empty answer leaves the record
    // with a count of 0.
    if (!x->owner || object_getvalueof_ext(x->owner, &ac, &av, x) != ERR_NONE || ac <= 0 || !av) {
        sysmem_freeptr(av);
        return;
    }
    x->saved_value = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(ac) * sizeof(t_atom)));
    if (x->saved_value) {
        // Cloning the objects lets the saved value outlive the owner that supplied it.
        param_object_atomlist_fix_objects(x, ac, av, x->saved_value, 0);
        x->saved_value_count = ac;
    }
    sysmem_freeptr(av);
}

// A transaction that replaces its boxes ("replace", "Prototype",
// "Encapsulate"; "De-encapsulate" in the parent) expects a new owner.
bool in_replacing_transaction(t_object *patcher)
{
    // Looks for the key's localized text inside the controller's transaction name, or for the key
    // itself when there is no translation. A missing patcher, controller or name counts as no
    // match.
    auto contains = [](t_object *p, const char *key) {
        t_object *controller = p ? jpatcher_get_controller(p) : nullptr;
        t_symbol *name = controller ? static_cast<t_symbol *>(object_method(controller, sym("gettransactionname")))
                                    : nullptr;
        if (!name || !name->s_name[0])
            return false;
        t_symbol *text = nullptr;
        if (localize_lookupstring(sym("transactions"), sym(key), &text) != ERR_NONE || !text)
            text = sym(key);
        return std::strstr(name->s_name, text->s_name) != nullptr;
    };
    if (contains(patcher, "replace") || contains(patcher, "Prototype") || contains(patcher, "Encapsulate"))
        return true;
    return contains(jpatcher_get_parentpatcher(patcher), "De-encapsulate");
}

void free_later(t_param_object *x, t_symbol *, short, t_atom *)
{
    object_free(x);
}

void record_free(t_param_object *x)
{
    param_object_free(x);
}

// Handles three groups in turn: "free" from anything the record is attached to,
// "loadbang_parameter" from any sender, and then changes reported by the owner alone. A change of
// the owner's value falls through to the end, where the hub is told.
void *record_notify(t_param_object *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free) {
        if (sender == x->owner) {
            // Nothing will prune a record that never entered a name table:
            // it goes once its owner's notification is over. (A loaded one
            // has entered: its hub or its table frees it.)
            t_hashtab *reverse = param_hub_reverse_table_for(x->table_name);
            void *kept = nullptr;
            // Membership is read before param_object_bogusify changes the record. An unloaded
            // record that is absent from the reverse table gives false and is freed below; one
            // found there stays.
            bool entered = x->loaded || (reverse && hashtab_lookup(reverse, reinterpret_cast<t_symbol *>(x), &kept) ==
                                                        ERR_NONE);
            param_object_bogusify(x, x->owner);
            // Freeing the record here would destroy it while its own notify method is still
            // running, so the free is queued.
            if (!entered)
                defer_low(x, fn_cast<method>(free_later), nullptr, 0, nullptr);
        } else if (sender == x->patcher) {
            object_detach_byptr(x, sender);
            // Cleared so that param_object_bogusify and param_object_free do not detach from a
            // patcher that is gone.
            x->patcher = nullptr;
        } else if (x->hub && sender == param_hub_life(x->hub)) {
            // The cached hub goes with its life object; with hub_known at 0 the next
            // param_object_get_hub asks the owner again.
            object_detach_byptr(x, sender);
            x->hub = nullptr;
            x->hub_known = 0;
        } else {
            object_detach_byptr(x, sender);
        }
        return nullptr;
    }
    static t_symbol *const loadbang_parameter = gensym("loadbang_parameter");
    if (msg == loadbang_parameter) {
        param_object_loadfn(x);
        return nullptr;
    }
    if (sender != x->owner || !x->owner)
        return nullptr;
    if (msg == _sym_attr_modified) {
        t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
        if (!name)
            return nullptr;
        // With linked names, a new scripting name of the box becomes the long name. It is set
        // through the value attribute, and not at all while setting_varname is on.
        if (name == sym("varname") && x->parameter_linknames && !x->setting_varname) {
            if (t_object *attr = param_object_get_valueof(x)) {
                t_atom a;
                atom_setsym(&a, jbox_get_varname(param_owner_box(x->owner)));
                object_attr_setvalueof(attr, sym("parameter_longname"), 1, &a);
            }
        } else if (name == sym("annotation") || name == sym("annotation_name")) {
            // The owner's text is mirrored into the record's field directly, with the empty symbol
            // in place of null. Since no setter runs, param_object_touch then announces the
            // change.
            t_symbol *s = object_attr_getsym(x->owner, name);
            if (name == sym("annotation"))
                x->parameter_info = s ? s : sym("");
            else
                x->parameter_annotation_name = s ? s : sym("");
            param_object_touch(x, name == sym("annotation") ? "parameter_info" : "parameter_annotation_name");
        } else if (x->loaded && x->in_abstraction && std::strncmp(name->s_name, "_parameter_", 11) == 0) {
            // The dictionary is made at the first override. The key drops the leading underscore:
            // a change of "_parameter_range" is kept under "parameter_range".
            if (!x->overrides)
                x->overrides = dictionary_new();
            long ac = 0;
            t_atom *av = nullptr;
            if (x->overrides && object_attr_getvalueof(x->owner, name, &ac, &av) == ERR_NONE)
                dictionary_appendatoms(x->overrides, sym(name->s_name + 1), ac, av);
            sysmem_freeptr(av);
        }
        // The attribute the owner's range link watches moves the range.
        if (name == param_link_watched(x->owner)) {
            long ac = 0;
            t_atom *av = nullptr;
            if (object_parameter_minmax_get(x->owner, nullptr, &ac, &av) == ERR_NONE)
                object_parameter_setinfo(x->owner, 39, ac, av);
            sysmem_freeptr(av);
        }
        return nullptr;
    }
    // Past this point the message means that the owner's value changed.
    if (msg != _sym_modified && msg != _sym_setvalueof)
        return nullptr;
    // A value that arrives while a "#D" dictionary is bound and the record is not yet loaded is
    // kept in the owner's extension as "earlyarrival". Only a single number qualifies: 0.5 is
    // kept, a list of two numbers is not. A later arrival replaces the earlier one, which is freed
    // first.
    if (!x->loaded && sym("#D")->s_thing) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_getvalueof_ext(x->owner, &ac, &av, x) == ERR_NONE && ac == 1 &&
            (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT)) {
            t_object *old = nullptr;
            if (object_obex_lookup(x->owner, sym("earlyarrival"), &old) == ERR_NONE && old)
                object_free(old);
            object_obex_store(x->owner, sym("earlyarrival"), reinterpret_cast<t_object *>(atomarray_new(1, av)));
        }
        sysmem_freeptr(av);
    }
    // While the hub is applying values, the owner's change is not reported back to it.
    t_object *hub = param_object_get_hub(x);
    if (hub && param_hub_is_applying(hub))
        return nullptr;
    // The gesture begins before the new value is stored, and an owner that yields no atoms causes
    // neither.
    if (param_object_is_stored_only(x)) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_getvalueof_ext(x->owner, &ac, &av, x) == ERR_NONE && ac > 0) {
            param_object_dova_gesture_begin(x);
            param_object_parameter_setblobval(x, ac, av);
        }
        sysmem_freeptr(av);
    } else if (param_object_is_numeric(x) && param_finishing(x) == 0 &&
               (object_class(x->owner)->c_flags & CLASS_FLAG_PARAMETER)) {
        // One atom on the stack spares an allocation for the usual single number. The getter may
        // still put its own buffer in av, so the pointer is compared with &room before it is
        // freed; freeing the stack atom would corrupt the heap.
        t_atom room;
        long ac = 1;
        t_atom *av = &room;
        if (object_getvalueof_ext(x->owner, &ac, &av, x) == ERR_NONE && ac > 0 &&
            (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT)) {
            double real = atom_getfloat(av), normalised = 0;
            object_parameter_value_set(x->owner, 4, &normalised, &real, 0);
        }
        if (av != &room)
            sysmem_freeptr(av);
    }
    // Reached for every kind of record, also when the owner gave no usable value above.
    param_object_update_values(x);
    return nullptr;
}

void *autoclient_add(t_param_object *x)
{
    ++x->autoclients;
    return nullptr;
}

void *autoclient_remove(t_param_object *x)
{
    --x->autoclients;
    return nullptr;
}

void *relay_to_clients(t_param_object *x, t_symbol *msg, void *event)
{
    // The count kept by autoclient_add and autoclient_remove gates the relay: at 0 the event is
    // dropped without a notification.
    if (x->autoclients)
        object_notify(x, msg, event);
    return nullptr;
}

void *relay_automate(t_param_object *x, void *event)
{
    return relay_to_clients(x, sym("param_automate"), event);
}

void *relay_clipmodulate(t_param_object *x, void *event)
{
    return relay_to_clients(x, sym("param_clipmodulate"), event);
}

void *relay_parammodulate(t_param_object *x, void *event)
{
    return relay_to_clients(x, sym("param_parammodulate"), event);
}

// The record's modulation mode is 0 when it is made while a box dictionary
// without saved object attributes loads (or a user-interface command runs).
bool made_without_saved_attributes()
{
    // Without a "#D" dictionary the answer is false, so a record made outside loading starts with
    // PARAM_MOD_ADDITIVE.
    auto *d = static_cast<t_dictionary *>(sym("#D")->s_thing);
    return d && !dictionary_hasentry(d, sym("saved_object_attributes"));
}

} // namespace

// Later calls return at once because s_class is set. The attributes are added before
// class_register, and s_class is assigned last, so other functions do not see a half-built class.
void param_object_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("param_object", nullptr, fn_cast<method>(record_free), sizeof(t_param_object), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_param_object, obex));
    class_addmethod(c, fn_cast<method>(record_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(relay_automate), "param_automate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(relay_clipmodulate), "param_clipmodulate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(relay_parammodulate), "param_parammodulate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(autoclient_add), "parameter_autoclient_add", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(autoclient_remove), "parameter_autoclient_remove", ATOM_PRIVATE, 0);
    param_object_set_record_attrs(c);
    param_object_set_range_attrs(c);
    class_register(_sym_nobox, c);
    s_class = c;
}

// object_valid comes before object_class, so the class is read only from a pointer that passed as
// a live object. Null, or a call before the class exists, gives false.
bool param_object_is(const void *x)
{
    return x && s_class && object_valid(const_cast<void *>(x)) && object_class(const_cast<void *>(x)) == s_class;
}

// Makes the record, gives it its defaults and attaches it to the owner and patcher, whose
// notifications then arrive in record_notify. It does not store the record under "_parameter" in
// the owner; that is left to the caller. Null without an owner, a class or memory.
t_param_object *param_object_new(t_object *owner)
{
    if (!owner || !s_class)
        return nullptr;
    auto *x = static_cast<t_param_object *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    t_object *patcher = nullptr;
    // Stays null for an owner outside a patcher; the record then gets neither a scheduler entry
    // nor a patcher to watch.
    object_obex_lookup(owner, _sym_pound_P, &patcher);
    if (t_object *scheduler = patcher ? scheduler_fromobject(patcher) : nullptr)
        object_obex_store(x, sym("#S"), scheduler);
    x->owner = owner;
    x->parameter_type_enable = 1;
    // param_object_is_automated needs an index of at least 0, so a new record does not count as
    // automated.
    x->parameter_index = -1;
    x->parameter_longname = x->parameter_shortname = sym("");
    x->parameter_mmax = x->parameter_lmax = x->parameter_modmax = 127;
    systhread_mutex_new(&x->blob_mutex, 0);
    x->parameter_modmode = made_without_saved_attributes() ? PARAM_MOD_NONE : PARAM_MOD_ADDITIVE;
    x->parameter_unitstyle = 10;
    x->parameter_exponent = 1.0;
    x->parameter_speedlim = 1.0;
    x->parameter_units = x->parameter_info = x->parameter_annotation_name = sym("");
    // The empty symbol, not null, marks a table name still to be found:
    // param_object_toplevelpatcher compares against it.
    x->table_name = sym("");
    x->parameter_assignment_text_midi = x->parameter_assignment_text_key = x->parameter_assignment_text_macro =
        sym("");
    x->parameter_fileref_path = x->parameter_fileref_displaypath = x->parameter_fileref_displayname = sym("");
    x->report_change = 1;
    x->restored = 1;
    critical_new(&x->lock);
    x->gesture_qelem = qelem_new(x, fn_cast<method>(gesture_qfn));
    x->pending_value_kind = -1;
    x->parameter_osc_name = sym("");
    x->parameter_button_mode = sym("Toggle");
    // The way a tick finishes is chosen once, when the record is made. Without the global object
    // modulation is applied.
    t_object *global = param_global_getinstance();
    x->tick_finish = !global || object_attr_getchar(global, sym("apply_modulation"))
                         ? param_object_tick_finish_apply_modulation
                         : param_object_tick_finish_do_not_apply_modulation;
    object_register(_sym_nobox, symbol_unique(), x);
    object_attach_byptr_register(x, owner, _sym_box);
    if (patcher) {
        object_attach_byptr_register(x, patcher, _sym_nobox);
        x->patcher = patcher;
    }
    return x;
}

// Undoes what the record holds, beginning with the clock and the qelem so that they cannot fire
// into a record being torn down. The owner, patcher and hub may each be null already, for example
// after param_object_bogusify, and are then skipped.
void param_object_free(t_param_object *x)
{
    if (x->speedlim_clock)
        object_free(x->speedlim_clock);
    if (x->defer_qelem)
        object_free(x->defer_qelem);
    x->speedlim_clock = x->defer_qelem = nullptr;
    if (x->owner) {
        object_detach_byptr(x, x->owner);
        object_detach_byptr(x->owner, x);
        // The owner's entry is removed only when it is this record, so another record stored there
        // since stays in place.
        if (param_record_of(x->owner) == x)
            object_obex_chuck(x->owner, sym("_parameter"));
        x->owner = nullptr;
    }
    if (x->patcher)
        object_detach_byptr(x, x->patcher);
    object_unregister(x);
    sysmem_freeptr(x->enum_items);
    sysmem_freeptr(x->enum_icons);
    if (x->initial_value)
        object_free(x->initial_value);
    for (t_atom_long i = 0; i < x->saved_value_count; ++i)
        if (atom_gettype(x->saved_value + i) == ATOM_OBJECT)
            object_free(atom_getobj(x->saved_value + i));
    sysmem_freeptr(x->saved_value);
    // The hub drops its reference before the record's memory goes, and the record stops listening
    // to the hub's life object.
    if (x->hub) {
        param_hub_forget_record(x->hub, x);
        if (t_object *life = param_hub_life(x->hub))
            object_detach_byptr(x, life);
    }
    param_hub_leave_tables(x);
    if (x->blob_value)
        object_free(x->blob_value);
    systhread_mutex_free(x->blob_mutex);
    critical_free(x->lock);
    qelem_free(x->gesture_qelem);
    if (x->overrides)
        object_free(x->overrides);
}

// The hub is cached only when it has a life object, because the "free" of that object is what
// clears the cache in record_notify. Otherwise the owner is asked again on each call.
t_object *param_object_get_hub(t_param_object *x)
{
    if (x->hub_known)
        return x->hub;
    t_object *hub = x->owner ? object_parameter_get_hub(x->owner) : nullptr;
    if (t_object *life = param_hub_life(hub)) {
        object_attach_byptr(x, life);
        x->hub = hub;
        x->hub_known = 1;
    }
    return hub;
}

// Once the owner has been asked, a null answer is cached as well; only param_object_forget_caches
// makes the next call ask again.
t_object *param_object_get_plugdevice(t_param_object *x)
{
    if (!x->plugdevice_known) {
        t_object *device = nullptr;
        if (x->owner)
            object_parameter_getplugdevice(x->owner, &device);
        x->plugdevice = device;
        x->plugdevice_known = x->owner ? 1 : 0;
    }
    return x->plugdevice;
}

// Unlike the plug device, a missing value attribute is not remembered, so it is found if it
// appears later.
t_object *param_object_get_valueof(t_param_object *x)
{
    if (!x->value_attr_known && x->owner) {
        x->value_attr = object_attr_get(x->owner, sym("valueof"));
        x->value_attr_known = x->value_attr ? 1 : 0;
    }
    return x->value_attr;
}

void param_object_forget_caches(t_param_object *x)
{
    // The life object is reached through x->hub, so the detach has to come before the hub pointer
    // is cleared.
    if (t_object *life = x->hub ? param_hub_life(x->hub) : nullptr)
        object_detach_byptr(x, life);
    x->hub = nullptr;
    x->hub_known = 0;
    x->plugdevice = nullptr;
    x->plugdevice_known = 0;
    x->value_attr = nullptr;
    x->value_attr_known = 0;
}

// Besides finding the hub holder, the first successful call fills an empty table_name from it. A
// name already set is kept, even when the holder differs.
t_object *param_object_toplevelpatcher(t_param_object *x)
{
    t_object *patcher = nullptr;
    if (!x->owner || object_obex_lookup(x->owner, _sym_pound_P, &patcher) != ERR_NONE || !patcher)
        return nullptr;
    t_object *holder = jpatcher_get_hubholder_ext(patcher, object_classname(x->owner) == sym("param"));
    if (holder && x->table_name == sym(""))
        x->table_name = param_object_patcher_to_hashtab_name(holder);
    return holder;
}

bool param_object_is_numeric(const t_param_object *x)
{
    return x->parameter_type >= PARAM_TYPE_FLOAT && x->parameter_type <= PARAM_TYPE_ENUM;
}

bool param_object_is_visible(const t_param_object *x)
{
    return x->parameter_invisible != PARAM_VISIBILITY_HIDDEN;
}

bool param_object_is_automated(const t_param_object *x)
{
    // Index 0 counts and -1 does not.
    return param_object_is_numeric(x) && x->parameter_index >= 0 &&
           x->parameter_invisible == PARAM_VISIBILITY_AUTOMATED;
}

// A numeric record qualifies only with the stored visibility. Of the others, a hidden one never
// does, a blob does otherwise, and any further type does when its owner is not in Dova.
bool param_object_is_stored_only(const t_param_object *x)
{
    if (param_object_is_numeric(x))
        return x->parameter_invisible == PARAM_VISIBILITY_STORED;
    if (x->parameter_invisible == PARAM_VISIBILITY_HIDDEN)
        return false;
    return x->parameter_type == PARAM_TYPE_BLOB || !object_parameter_is_in_Dova(x->owner);
}

void param_object_update_values(t_param_object *x)
{
    if (param_finishing(x))
        return;
    param_hub_update_values_for_param(param_object_get_hub(x), x);
}

// Replaces the blob value with a copy of the atoms. An empty list is ignored, so the previous
// value stays.
void param_object_parameter_setblobval(t_param_object *x, long ac, t_atom *av)
{
    if (!param_object_is_stored_only(x) || ac <= 0 || !av)
        return;
    std::vector<t_atom> kept(static_cast<size_t>(ac));
    param_object_atomlist_fix_objects(x, ac, av, kept.data(), 0);
    t_atomarray *fresh = atomarray_new(ac, kept.data());
    if (fresh)
        atomarray_flags(fresh, 1);
    // Only the pointer swap happens under the mutex. Cloning comes before it and freeing the old
    // array after it, which keeps the lock short and lets readers that take it see a whole array.
    systhread_mutex_lock(x->blob_mutex);
    t_atomarray *old = x->blob_value;
    x->blob_value = fresh;
    systhread_mutex_unlock(x->blob_mutex);
    if (old)
        object_free(old);
}

// Copies atoms so that dst holds no object of the source. The long 5, a dictionary and an object
// of some unknown class become 5, a clone of the dictionary and the empty symbol. The caller owns
// the clones; bad arguments give -1 and leave dst untouched.
long param_object_atomlist_fix_objects(t_param_object *x, long ac, t_atom *src, t_atom *dst, long freestrings)
{
    if (!x || !src || !dst || ac <= 0)
        return -1;
    // This flag of the owner's class decides how strings and atomarrays travel: with it they are
    // cloned, without it a string turns into a symbol of its text and an atomarray into the empty
    // symbol.
    bool newer = x->owner && (object_class(x->owner)->c_flags & 0x10000000);
    for (long i = 0; i < ac; ++i) {
        dst[i] = src[i];
        if (atom_gettype(src + i) != ATOM_OBJECT)
            continue;
        t_object *o = static_cast<t_object *>(atom_getobj(src + i));
        t_symbol *cls = o ? object_classname(o) : nullptr;
        if (cls == sym("dictionary")) {
            atom_setobj(dst + i, dictionary_clone(reinterpret_cast<t_dictionary *>(o)));
        } else if (newer && (cls == sym("atomarray") || cls == sym("string"))) {
            atom_setobj(dst + i, object_clone(o));
        } else if (!newer && cls == sym("string")) {
            t_symbol *text = static_cast<t_symbol *>(object_method(o, sym("getsym")));
            atom_setsym(dst + i, text ? text : sym(""));
            // The text already lives on as a symbol, so the string can go; src then still holds
            // the freed pointer and must not be used for it.
            if (freestrings)
                object_free(o);
        } else {
            atom_setsym(dst + i, sym(""));
        }
    }
    return 0;
}

// Cuts the record off from an owner that is going away, keeping its last value and box path.
// Without a patcher only the owner link is dropped, and the record is not marked bogus.
void param_object_bogusify(t_param_object *x, t_object *owner)
{
    object_detach_byptr(x, owner);
    if (!x->patcher) {
        x->owner = nullptr;
        return;
    }
    t_object *patcher = x->patcher;
    object_detach_byptr(x, patcher);
    x->patcher = nullptr;
    t_object *owner_patcher = nullptr;
    object_obex_lookup(owner, _sym_pound_P, &owner_patcher);
    t_object *box = param_owner_box(owner);
    t_symbol *path = box ? jbox_get_boxpath(reinterpret_cast<t_jbox *>(box)) : nullptr;
    // The owner's own patcher is asked first and the record's former one is the fallback. State 3
    // marks a transaction that replaces boxes, 2 any other removal.
    long state = in_replacing_transaction(owner_patcher ? owner_patcher : patcher) ? 3 : 2;
    // Must run while x->owner is still set, because the value is read from the owner.
    keep_saved_value(x);
    x->saved_boxpath = path ? path : sym("");
    x->owner = nullptr;
    // The cached hub, device and value attribute were all found through the owner, so they are
    // dropped before the bogus state is announced.
    param_object_forget_caches(x);
    param_object_set_attr_long(x, "parameter_bogus", state);
}

// Goes through the attribute, so its setter runs, which a plain write to the field would skip.
void param_object_set_attr(t_param_object *x, const char *name, long ac, t_atom *av)
{
    object_attr_setvalueof(x, gensym(name), ac, av);
}

void param_object_set_attr_long(t_param_object *x, const char *name, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    param_object_set_attr(x, name, 1, &a);
}

// For fields written directly: tells listeners that the attribute changed without setting it
// again.
void param_object_touch(t_param_object *x, const char *name)
{
    object_attr_touch(x, gensym(name));
}
