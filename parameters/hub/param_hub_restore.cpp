// Restoring every record's value in one bracket: "beginrestore" collects,
// callers add what they restore, "endrestore" applies in list order.
// pending is made, moved and freed under tick_mutex, as host values may
// arrive on other threads while a restore is open.
#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "zov/param_global.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/path.h"
#include "zov/platform.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <unordered_set>
#include <vector>

namespace {

// Brings parameter records back to their values in two steps that share the tables pending and
// applying. The begin step works out where the hub runs and collects a value for the records that
// qualify there; param_hub_pending_store may then add to or override them by long name. The end
// step moves the table from pending to applying, walks the records and gives each live one its
// waiting value, its collected value or a fallback. A begin that arrives while a restore is open
// is noted and leads to one further pass. The back-to-default methods set initial values directly,
// without this bracket.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_object *device_of(t_param_hub *x)
{
    // Starts as null, so a patcher that does not fill it in counts as having no device.
    t_object *device = nullptr;
    if (x->patcher)
        object_method(x->patcher, sym("getplugdevice"), &device);
    return device;
}

bool in_zovtilde(t_param_hub *x)
{
    t_object *device = device_of(x);
    return device && object_classname(device) == sym("zovtilde_plugdevice");
}

bool initial_atoms(const t_param_object *r)
{
    return r->parameter_initial_enable && r->initial_value && atomarray_getsize(r->initial_value) > 0;
}

// True for a visible record in a device of a processing type. wants_value then leaves out its
// initial value in the host, and a numeric automatable one gets its value from the device in
// apply_missing instead.
bool processing_device_hides(t_param_hub *x, const t_param_object *r)
{
    t_atom_long kind = 0;
    return x->patcher && object_obex_lookuplong(x->patcher, sym("###zdevtype###"), &kind) == ERR_NONE &&
           is_processing_zdev_type(static_cast<uint32_t>(kind)) && param_object_is_visible(r);
}

enum class restore_place { environment, host, zovtilde, other };

// The order matters: the host is tested first, and a hub without a device then counts as
// environment, because param_hub_is_in_zov answers 1 for it.
restore_place place_of(t_param_hub *x)
{
    if (param_hub_in_host(x))
        return restore_place::host;
    if (param_hub_is_in_zov(x))
        return restore_place::environment;
    return in_zovtilde(x) ? restore_place::zovtilde : restore_place::other;
}

bool wants_value(t_param_hub *x, const t_param_object *r, restore_place place)
{
    switch (place) {
    case restore_place::environment:
        return initial_atoms(r);
    case restore_place::host:
        // Set by the first completed end. From then on a restore in the host collects nothing
        // itself and depends on values stored by callers and on apply_missing.
        if (x->restored_once)
            return false;
        // These are collected even without an initial value; collected_value then reads the
        // owner's present one.
        if (param_object_is_stored_only(r))
            return true;
        return !processing_device_hides(x, r) && initial_atoms(r);
    case restore_place::zovtilde:
        return initial_atoms(r) || param_object_is_visible(r);
    default:
        return false;
    }
}

// The value a record restores to when nobody gives it one.
t_atomarray *collected_value(t_param_object *r)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_atom> atoms;
    // An enabled initial array wins over the owner's value, even when it is empty. Its atoms
    // belong to the record and are copied but not freed, whereas those fetched from the owner
    // below are freed once copied.
    if (r->parameter_initial_enable && r->initial_value) {
        atomarray_getatoms(r->initial_value, &ac, &av);
        atoms.assign(av, av + ac);
    } else {
        if (object_attr_getvalueof(r->owner, sym("valueof"), &ac, &av) == ERR_NONE && ac > 0 && av)
            atoms.assign(av, av + ac);
        sysmem_freeptr(av);
        // The owner reports a real value, while an automated record is restored through its linear
        // one. Just the first atom is converted.
        if (!atoms.empty() && param_object_is_automated(r))
            atom_setfloat(atoms.data(), param_object_real2linear(r, atom_getfloat(atoms.data())));
    }
    // No entry is stored for such a record, so the end step sends it to apply_missing.
    if (atoms.empty())
        return nullptr;
    std::vector<t_atom> fixed(atoms.size());
    param_object_atomlist_fix_objects(r, static_cast<long>(atoms.size()), atoms.data(), fixed.data(), 0);
    t_atomarray *aa = atomarray_new(static_cast<long>(fixed.size()), fixed.data());
    if (aa)
        atomarray_flags(aa, ATOMARRAY_FLAG_OWNED);
    return aa;
}

t_hashtab *pending_table_new()
{
    return hashtab_new(0);
}

// The ramp's increment is zeroed along with the new value, so a ramp under way cannot carry the
// parameter off it again. Both scopes must be open before the value is set; they close in reverse
// order on return.
void apply_automation(t_param_object *r, double value)
{
    r->parameter_automation_value = value;
    r->automation_ramp.increment = 0;
    param_finishing_scope finishing(r);
    param_state_scope state(r, PARAM_STATE_PATCHER | PARAM_STATE_REPORT);
    param_object_parameter_setdovaval(r, value);
}

t_atom_long fileref_indecode(t_param_object *r)
{
    t_atom_long v = 0;
    object_obex_lookuplong(r, sym("fileref_indecode"), &v);
    return v;
}

void set_owner_value(t_param_object *r, long ac, t_atom *av)
{
    object_attr_setvalueof(r->owner, sym("valueof"), ac, av);
}

void file_from_own_path(t_param_object *r)
{
    // While this marker is set on the record the file is left alone, here and in file_from_atom.
    if (fileref_indecode(r))
        return;
    t_atom a;
    atom_setsym(&a, r->parameter_fileref_path);
    set_owner_value(r, 1, &a);
}

void file_from_atom(t_param_object *r, const t_atom *av)
{
    if (fileref_indecode(r))
        return;
    param_state_scope state(r, PARAM_STATE_ENDRESTORE | PARAM_STATE_REPORT);
    // An atom that is not a symbol sends the owner an empty path but leaves the record's path
    // fields as they were.
    t_symbol *path = atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : sym("");
    if (atom_gettype(av) == ATOM_SYMBOL) {
        char folder[2048] = "", file[512] = "";
        path_splitnames(path->s_name, folder, file);
        r->parameter_fileref_path = path;
        r->parameter_fileref_displaypath = path;
        // The name shown is the file part, so a path ending in "kick.wav" shows as "kick.wav".
        // When the split gives no file part, the folder is shown.
        r->parameter_fileref_displayname = sym(file[0] ? file : folder);
    }
    t_atom a;
    atom_setsym(&a, path);
    set_owner_value(r, 1, &a);
}

bool automatable_numeric(const t_param_object *r)
{
    return param_object_is_numeric(r) && r->parameter_index >= 0 &&
           r->parameter_invisible == PARAM_VISIBILITY_AUTOMATED;
}

// The fallback for a record with no entry in the table. In the environment it keeps what it has;
// elsewhere a file is loaded again from its own path, and a number comes from the device in the
// host or from the record itself otherwise.
void apply_missing(t_param_object *r, restore_place place)
{
    if (place == restore_place::environment)
        return;
    if (r->parameter_type == PARAM_TYPE_FILE) {
        file_from_own_path(r);
        return;
    }
    if (place == restore_place::host) {
        if (!automatable_numeric(r))
            return;
        t_object *device = param_object_get_plugdevice(r);
        t_atom rv;
        // Starts as a long, so a device that succeeds without filling it in fails the float test
        // below and the record is left alone.
        atom_setlong(&rv, 0);
        if (!device || object_method_long(device, sym("getparamvalue_typemanual"), r->parameter_index, &rv) !=
                           ERR_NONE || atom_gettype(&rv) != ATOM_FLOAT)
            return;
        double v = atom_getfloat(&rv);
        param_object_set_attr(r, "parameter_dovaval", 1, &rv);
        apply_automation(r, v);
        return;
    }
    // Applies the value the record already has, so that it is passed on and reported like a
    // restored one.
    if (param_object_is_numeric(r) && param_object_is_visible(r))
        apply_automation(r, r->parameter_dovaval);
}

bool hosted_file(const t_param_object *r)
{
    return r->parameter_type == PARAM_TYPE_FILE &&
           (r->parameter_invisible == PARAM_VISIBILITY_HIDDEN || object_parameter_is_in_Dova(r->owner));
}

void apply_found(t_param_object *r, t_atomarray *aa)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(aa, &ac, &av);
    if (ac <= 0 || !av)
        return;
    // The order of these tests decides the route. A hidden file record has to meet hosted_file
    // before the general hidden case, or it would be set as a plain value without updating its
    // path fields.
    if (automatable_numeric(r)) {
        apply_automation(r, atom_getfloat(av));
    } else if (hosted_file(r)) {
        file_from_atom(r, av);
    } else if (r->parameter_invisible == PARAM_VISIBILITY_HIDDEN) {
        param_state_scope state(r, PARAM_STATE_PATCHER | PARAM_STATE_REPORT);
        param_object_set_attr(r, "parameter_zovval", ac, av);
    } else {
        set_owner_value(r, ac, av);
    }
}

void free_restore_blob(t_param_hub *x)
{
    sysmem_freeptr(x->restore_blob);
    x->restore_blob = nullptr;
    x->restore_blob_size = 0;
}

void *hub_beginrestore(t_param_hub *x)
{
    param_hub_beginrestore(x);
    return nullptr;
}

void *hub_endrestore(t_param_hub *x)
{
    param_hub_endrestore(x);
    return nullptr;
}

void *hub_endrestorepreset(t_param_hub *x)
{
    if (!x->plug_device) {
        param_hub_endrestore(x);
        return nullptr;
    }
    // Stays open for the whole end step, so the device is marked as ending a preset while the
    // records receive their values.
    param_state_scope state(x->plug_device, PARAM_STATE_ENDPRESET | PARAM_STATE_REPORT);
    param_hub_endrestore(x);
    return nullptr;
}

// Abandons an open restore: the collected values are dropped and no record is set.
void *hub_endrestorepreset_invalid(t_param_hub *x)
{
    systhread_mutex_lock(x->tick_mutex);
    t_hashtab *pending = x->pending;
    // The table is detached under the lock and freed after it, so another thread storing a value
    // finds either a live table or none.
    x->pending = nullptr;
    x->applying = nullptr;
    systhread_mutex_unlock(x->tick_mutex);
    if (pending)
        object_free(pending);
    free_restore_blob(x);
    return nullptr;
}

void *hub_quicksetup(t_param_hub *x)
{
    // Sorting comes first because the restore applies values in record order; the gather at the
    // end then sees the restored values.
    param_hub_sort_current(x);
    param_hub_beginrestore(x);
    param_hub_endrestore(x);
    param_hub_gatherandswap(x);
    return nullptr;
}

// The caller must have checked that initial_value is not null. An empty array changes nothing.
void set_initial(t_param_object *r)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(r->initial_value, &ac, &av);
    if (ac > 0 && av)
        param_object_set_attr(r, "parameter_zovval", ac, av);
}

void *hub_backtodefault(t_param_hub *x)
{
    param_hub_sort_current(x);
    if (!x->current)
        return nullptr;
    for (t_param_object *r : param_hub_records(x->current->records))
        if (r->owner && r->parameter_initial_enable && r->initial_value)
            set_initial(r);
    return nullptr;
}

void *hub_backtodefault_selected(t_param_hub *x, long ac, t_atom *av)
{
    // An empty selection means every record, but a list that holds no valid object resets none.
    if (ac <= 0 || !av)
        return hub_backtodefault(x);
    std::unordered_set<const void *> chosen;
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT && object_valid(atom_getobj(av + i)))
            chosen.insert(atom_getobj(av + i));
    if (!x->current)
        return nullptr;
    for (t_param_object *r : param_hub_records(x->current->records)) {
        if (!r->owner || !r->parameter_initial_enable || !r->initial_value)
            continue;
        t_object *box = param_owner_box(r->owner);
        // A selection may name either the owner or the box around it.
        if (chosen.count(r->owner) || (box && box != r->owner && chosen.count(box)))
            set_initial(r);
    }
    return nullptr;
}

void *hub_is_in_endrestorepreset(t_param_hub *x)
{
    long open = x->plug_device ? object_parameter_is_in_endrestorepreset(x->plug_device) : 0;
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(open));
}

void add_direct(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

} // namespace

bool param_hub_in_host(t_param_hub *x)
{
    t_object *device = device_of(x);
    return device && param_plugdevice_is_Dova(device);
}

// Answers 1 without a device, 0 for a device in the host or of the class tested below, and 1 for
// other devices.
long param_hub_is_in_zov(t_param_hub *x)
{
    t_object *device = device_of(x);
    if (!device)
        return 1;
    if (param_plugdevice_is_Dova(device))
        return 0;
    return object_classname(device) != sym("zovtilde_plugdevice");
}

// The answer holds just for the moment of the lock. Code that wants to store a value should call
// param_hub_pending_store, which tests and stores under one lock.
bool param_hub_collecting(t_param_hub *x)
{
    systhread_mutex_lock(x->tick_mutex);
    bool open = x->pending != nullptr;
    systhread_mutex_unlock(x->tick_mutex);
    return open;
}

bool param_hub_pending_store(t_param_hub *x, t_symbol *name, long ac, t_atom *av)
{
    systhread_mutex_lock(x->tick_mutex);
    bool open = x->pending != nullptr;
    // The lock is held from this test through the store, so the end step cannot take the table
    // away in between. False tells the caller that no restore was collecting and nothing was kept.
    if (open) {
        t_atomarray *aa = atomarray_new(ac, av);
        if (aa) {
            atomarray_flags(aa, ATOMARRAY_FLAG_OWNED);
            hashtab_store(x->pending, name, aa);
        }
    }
    systhread_mutex_unlock(x->tick_mutex);
    return open;
}

void param_hub_beginrestore(t_param_hub *x)
{
    if (!systhread_ismainthread())
        cpost("param_hub_beginrestore should only be called from the main thread");
    restore_place place = place_of(x);
    // applying counts as open too, because setting a value can lead back here. With begin, begin,
    // end, end, the second begin is absorbed, the first end applies the table and runs the further
    // pass, and the second end just lowers restore_absorbed from 1 to 0.
    if (x->pending || x->applying) {
        if (x->restore_again == 2) {
            cpost(x->pending ? "param hub restore -- recursive restore: THIS IS BAD"
                             : "param hub restore -- recursive restore (inrestore): THIS IS BAD");
        } else {
            x->restore_again = 1;
            ++x->restore_absorbed;
        }
        return;
    }
    // Collected aside, then installed: a host value stored meanwhile goes
    // into the installed table, never into one being built.
    t_hashtab *collected = pending_table_new();
    if (x->current)
        for (t_param_object *r : param_hub_records(x->current->records)) {
            if (!r->owner)
                continue;
            // Stays 0 until the end step reaches the record.
            r->restored = 0;
            if (!wants_value(x, r, place))
                continue;
            if (t_atomarray *aa = collected_value(r))
                hashtab_store(collected, r->parameter_longname, aa);
        }
    systhread_mutex_lock(x->tick_mutex);
    x->pending = collected;
    x->applying = nullptr;
    systhread_mutex_unlock(x->tick_mutex);
}

void param_hub_endrestore(t_param_hub *x)
{
    if (!systhread_ismainthread())
        cpost("param_hub_endrestore should only be called from the main thread");
    restore_place place = place_of(x);
    systhread_mutex_lock(x->tick_mutex);
    t_hashtab *table = x->pending;
    if (table) {
        // From here new values are no longer collected, while a begin is still recognised as
        // nested through applying.
        x->applying = table;
        x->pending = nullptr;
    }
    systhread_mutex_unlock(x->tick_mutex);
    if (!table) {
        // An end that matches a begin absorbed by an open restore.
        if (x->restore_absorbed > 0)
            --x->restore_absorbed;
        else if (x->restore_again == 0)
            cpost("param_hub_endrestore called without begin: THIS IS BAD");
        return;
    }
    // Set before the further pass below, so in the host that pass collects no values of its own.
    x->restored_once = 1;
    if (x->current)
        for (t_param_object *r : param_hub_records(x->current->records)) {
            if (!r->owner || !object_valid(r))
                continue;
            r->restored = 1;
            // A value waiting on the record itself takes precedence over the table. The marker is
            // cleared before the value is applied, so it is used once.
            if (r->pending_value_kind != -1) {
                r->pending_value_kind = -1;
                apply_automation(r, r->pending_value);
                continue;
            }
            void *found = nullptr;
            if (hashtab_lookup(table, r->parameter_longname, &found) == ERR_NONE && found)
                apply_found(r, static_cast<t_atomarray *>(found));
            else
                apply_missing(r, place);
        }
    systhread_mutex_lock(x->tick_mutex);
    // Cleared before the table is freed, so applying does not point at a freed table.
    x->applying = nullptr;
    systhread_mutex_unlock(x->tick_mutex);
    object_free(table);
    free_restore_blob(x);
    if (x->restore_again == 1) {
        // While this is 2, another nested begin is reported but not noted, which limits the
        // repetition to one further pass. The value goes from 0 to 1 on a nested begin, to 2 here
        // and back to 0 below.
        x->restore_again = 2;
        param_hub_sort_current(x);
        param_hub_beginrestore(x);
        param_hub_endrestore(x);
        x->restore_again = 0;
    }
}

// The begin and end messages reach the small wrappers, which return a null pointer, while C++
// callers use the param_hub_ functions directly.
void param_hub_restore_methods(t_class *c)
{
    add_direct(c, fn_cast<method>(hub_beginrestore), "beginrestore");
    add_direct(c, fn_cast<method>(hub_endrestore), "endrestore");
    add_direct(c, fn_cast<method>(hub_endrestorepreset), "endrestorepreset");
    add_direct(c, fn_cast<method>(hub_endrestorepreset_invalid), "endrestorepreset_invalid");
    add_direct(c, fn_cast<method>(hub_quicksetup), "quicksetup");
    add_direct(c, fn_cast<method>(hub_backtodefault), "backtodefault");
    add_direct(c, fn_cast<method>(hub_backtodefault_selected), "backtodefault_selected");
    add_direct(c, fn_cast<method>(hub_is_in_endrestorepreset), "is_in_endrestorepreset");
}
