// The hub: finding or making it, its life, what it hears from its name
// table, records and patcher, and the messages the patcher sends it.
#include "parameters/hub/param_hub.h"
#include "parameters/banks/param_banks_methods.h"
#include "zov/param_banks.h"

#include "parameters/parameter_hub.h"
#include "parameters/parameter_init.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"
#include "core/object/messages/dispatch.h"
#include "zov/parameter.h"
#include "zov/parameter_map.h"

#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/kernel.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdio>

namespace {

// Set as the last step of param_hub_init, so param_hub_is answers false for everything until then.
t_class *s_class = nullptr;
t_class *s_life_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_param_hub *as_hub(t_object *hub)
{
    return param_hub_is(hub) ? reinterpret_cast<t_param_hub *>(hub) : nullptr;
}

// The counts start at -1 for "not gathered", which hub_has_gathered tells apart from 0, a
// gathering that found nothing.
void data_init(t_param_hub_data *d)
{
    *d = t_param_hub_data{};
    d->count = d->remote_count = d->modulator_count = d->file_count = -1;
}

void blob_changed_qfn(t_param_hub *x)
{
    if (x->plug_device)
        object_method(x->plug_device, sym("blob_changed"));
}

// The flag is read and cleared before the clients are told, so a visible change marked during the
// notification stays for the next run.
void value_changed_qfn(t_param_hub *x)
{
    long visible = x->value_changed_visible;
    x->value_changed_visible = 0;
    object_notify(x, sym("param_valuechanged"), reinterpret_cast<void *>(visible));
}

// Expects the holder patcher as its one argument. Its name table must already be in the patcher's
// obex, since the hub attaches to it here; parameter_get_hub_for_patcher stores it first.
void *hub_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_param_hub *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    t_object *patcher = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    x->patcher = patcher;
    // This attachment brings the patcher's "free" and "pupdate" to hub_notify.
    if (patcher)
        object_attach_byptr_register(x, patcher, _sym_nobox);
    data_init(&x->data_a);
    data_init(&x->data_b);
    x->blob_changed_qelem = qelem_new(x, fn_cast<method>(blob_changed_qfn));
    // The qelem stays null when the flag is set, so users of value_changed_qelem must test it, as
    // hub_free does.
    if (!(zov_target_flags_get() & 0x08))
        x->value_changed_qelem = qelem_new(x, fn_cast<method>(value_changed_qfn));
    // Recursive, so that a thread already holding the mutex can lock it again in a nested call.
    systhread_mutex_new(&x->tick_mutex, SYSTHREAD_MUTEX_RECURSIVE);
    if ((x->life = static_cast<t_object *>(object_alloc(s_life_class))))
        object_register(_sym_nobox, symbol_unique(), x->life);
    t_object *plug = nullptr;
    // The device is looked up only for a plug interface whose context is 1. In other patchers
    // plug_device stays null, and hub_notify then swaps gathered data in at once.
    if (patcher && object_obex_lookup(patcher, sym("##pluginterface##"), &plug) == ERR_NONE && plug &&
        object_attr_getlong(plug, sym("plugcontext")) == 1) {
        x->plug_interface = plug;
        object_obex_lookup(patcher, sym("##plugdevice##"), &x->plug_device);
    }
    // Listening to the table is how the hub learns of records that enter or leave under a name.
    if (patcher) {
        t_object *table = nullptr;
        if (object_obex_lookup(patcher, sym("_parameter_hash"), &table) == ERR_NONE && table)
            object_attach_byptr(x, table);
    }
    return x;
}

// The life object goes first, while the rest of the hub is still whole, because the records it
// tells may still reach into the hub. The mutex goes last, since both the restore tables and the
// tick sets are taken down under it.
void hub_free(t_param_hub *x)
{
    // Records forget the hub first.
    if (x->life)
        object_free(x->life);
    x->life = nullptr;
    if (x->patcher)
        object_detach_byptr(x, x->patcher);
    // Only the current data is freed with detaching; the other set is released without it.
    if (x->current)
        param_hub_data_free(x, x->current, true);
    t_param_hub_data *other = x->current == &x->data_a ? &x->data_b : &x->data_a;
    param_hub_data_free(x, other, false);
    // While a restore applies, applying is the pending table moved.
    systhread_mutex_lock(x->tick_mutex);
    // Both pointers are cleared under the mutex, so a thread that looks at them under the same
    // lock finds no table. The table itself is freed after the unlock.
    t_hashtab *pending = x->pending ? x->pending : x->applying;
    x->pending = x->applying = nullptr;
    systhread_mutex_unlock(x->tick_mutex);
    for (t_hashtab *t : {pending, x->deletions})
        if (t)
            object_free(t);
    param_hub_free_blobs(x);
    param_hub_free_enum_arrays(x);
    param_banks_free(&x->ob);
    if (x->saved_parameters)
        object_free(x->saved_parameters);
    qelem_free(x->blob_changed_qelem);
    if (x->value_changed_qelem)
        qelem_free(x->value_changed_qelem);
    systhread_mutex_lock(x->tick_mutex);
    param_hub_tick_sets_free(x);
    systhread_mutex_unlock(x->tick_mutex);
    systhread_mutex_free(x->tick_mutex);
}

// The block lives on this stack frame, so listeners must read the record, name and attribute
// during the notification and not keep the pointer.
void send_param_modify(t_param_hub *x, t_param_object *r, t_symbol *name, t_object *attr)
{
    void *block[3] = {r, name, attr};
    object_notify(x, sym("param_modify"), block);
}

// Sorts a record's attribute changes into hub work and then passes them to the hub's clients as
// "param_modify". Changes without a name are ignored.
void record_modified(t_param_hub *x, t_param_object *r, t_object *attr)
{
    t_symbol *name = attr ? static_cast<t_symbol *>(object_method(attr, _sym_getname)) : nullptr;
    if (!name)
        return;
    // From here the change counts as a "valueof" change with a null attr. It can still mark the
    // blob as changed below, but it ends there and sends no "param_modify".
    if (name == sym("parameter_dovaval")) {
        param_hub_update_values_for_param(&x->ob, r);
        name = sym("valueof");
        attr = nullptr;
    } else if (name == sym("parameter_zovval")) {
        return;
    } else if (name == sym("parameter_order")) {
        // The order is part of the sort key of the records list, so the list is sorted again
        // before the clients hear of the change.
        param_hub_sort_current(x);
    } else if (name == sym("parameter_bogus")) {
        // Focus is dropped on either change of the flag, to bogus or back.
        if (x->focused == r)
            x->focused = nullptr;
        // The log serves as a set: the long name is the key and the value is null, so a name
        // logged twice is kept once. Records with an empty long name are left out.
        if (x->deletions && r->parameter_longname->s_name[0])
            hashtab_storeflags(x->deletions, r->parameter_longname, nullptr, CONTAINER_FLAG_DATA);
    }
    if (name == sym("valueof")) {
        // The device is told of a changed blob only for stored-only records that report changes,
        // and not while a restore collects or applies values or a blob is being set, when the
        // change comes from the blob itself.
        if (param_object_is_stored_only(r) && !x->pending && !x->applying && !x->in_setblob && r->report_change &&
            x->plug_device)
            qelem_set(x->blob_changed_qelem);
        if (!attr)
            return;
    }
    send_param_modify(x, r, name, attr);
}

// The slot is emptied, not closed up, because the position is the index the host uses. If the
// second of three remotes goes, the third stays at index 2. Readers of these arrays must therefore
// skip null entries.
void forget_remotelike(t_param_hub *x, void *sender)
{
    if (!x->current)
        return;
    for (auto [array, n] : {std::pair{x->current->remotes, x->current->remote_count},
                            std::pair{x->current->modulators, x->current->modulator_count}})
        for (t_atom_long i = 0; array && i < n; ++i)
            if (array[i] == sender)
                array[i] = nullptr;
}

void *hub_notify(t_param_hub *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Looked up anew for each message and null without a patcher; the test of sender below keeps a
    // null table from matching.
    t_object *table = nullptr;
    if (x->patcher)
        object_obex_lookup(x->patcher, sym("_parameter_hash"), &table);
    if (msg == _sym_free) {
        if (sender == x->patcher) {
            // The hub notes that its holder is gone when the dying patcher is its own holder or
            // names none. The patcher must still be set here and for param_hub_delete_hash, so it
            // is cleared last.
            t_object *holder = static_cast<t_object *>(object_method(x->patcher, sym("gethubholder")));
            if (!holder || holder == x->patcher)
                x->holder_freed = 1;
            object_detach_byptr(x, x->patcher);
            param_hub_delete_hash(x);
            x->patcher = nullptr;
        } else if (sender == x->window || sender == x->banks_window) {
            object_detach_byptr(x, sender);
            (sender == x->window ? x->window : x->banks_window) = nullptr;
        } else if (param_object_is(sender)) {
            auto *r = static_cast<t_param_object *>(sender);
            object_detach_byptr(x, sender);
            // The record leaves the lists and tick sets before "param_remove" goes out, so a
            // client that searches the hub in answer no longer finds it.
            param_hub_forget_record(&x->ob, r);
            object_notify(x, sym("param_remove"), r);
            if (x->focused == r)
                x->focused = nullptr;
        } else {
            // Any other sender may be a remote or modulator object, which the lists hold by bare
            // pointer.
            object_detach_byptr(x, sender);
            forget_remotelike(x, sender);
        }
        return nullptr;
    }
    // Taken from any sender, but only with bank information in data.
    if (msg == sym("bankschanged") && data) {
        param_banks_editbank_direct(&x->ob, nullptr, static_cast<t_param_bank_info *>(data));
        return nullptr;
    }
    // The table's messages carry the long name in data, not the record.
    if (sender && sender == table) {
        if (msg == _sym_hashtab_entry_new)
            param_hub_entry_new(x, static_cast<t_symbol *>(data));
        else if (msg == _sym_hashtab_entry_free)
            param_hub_entry_free(x, static_cast<t_symbol *>(data));
        return nullptr;
    }
    if (msg == _sym_attr_modified && param_object_is(sender)) {
        record_modified(x, static_cast<t_param_object *>(sender), static_cast<t_object *>(data));
        return nullptr;
    }
    // A structural update gathers at once, but with a device the swap is left to a later "swap"
    // message. Until then the current data keeps its old indices.
    if (sender == x->patcher && msg == sym("pupdate")) {
        param_hub_gather(x, 1);
        if (!x->plug_device)
            param_hub_swap_data(x);
    }
    return nullptr;
}

void *hub_gather(t_param_hub *x, long flag)
{
    param_hub_gather(x, flag);
    return nullptr;
}

void *hub_swap(t_param_hub *x)
{
    param_hub_swap_data(x);
    return nullptr;
}

void *hub_gatherandswap(t_param_hub *x)
{
    param_hub_gatherandswap(x);
    return nullptr;
}

void *hub_substitute(t_param_hub *x, t_param_object *old_record, t_param_object *new_record)
{
    param_hub_substitute_curdata(x, old_record, new_record);
    return nullptr;
}

// A count of 0 answers true: the gathering was made and found nothing.
void *hub_has_gathered(t_param_hub *x)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->current && x->current->count >= 0));
}

// A search predicate: nonzero marks the item as the one found.
long first_unbogus(void *item, void *)
{
    return static_cast<t_param_object *>(item)->parameter_bogus == 0;
}

// Counts only records that are not bogus, and answers false before any data is current.
void *hub_hasparameters(t_param_hub *x)
{
    void *found = nullptr;
    if (x->current && x->current->records)
        linklist_findfirst(x->current->records, &found, fn_cast<method>(first_unbogus), nullptr);
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(found != nullptr));
}

void *hub_getowner(t_param_hub *x)
{
    return x->patcher;
}

// Null once the patcher has gone, since hub_notify clears the pointer.
void *hub_getscheduler(t_param_hub *x)
{
    return x->patcher ? scheduler_fromobject(x->patcher) : nullptr;
}

void *hub_getnamedparameter(t_param_hub *x, t_symbol *name, t_object **out)
{
    param_hub_getnamedparameter(&x->ob, name, out);
    return nullptr;
}

// The record is made bogus while the owner still holds it under "_parameter"; only then is that
// link taken out. Boxes without a record are passed over.
long bogusify_box(void *, t_object *box)
{
    t_object *o = jbox_get_object(box);
    if (t_param_object *r = o ? param_record_of(o) : nullptr) {
        param_object_bogusify(r, o);
        object_obex_chuck(o, sym("_parameter"));
    }
    return 0;
}

void *hub_bogusify(t_param_hub *, t_object *patcher)
{
    if (patcher)
        jpatcher_iterate(patcher, bogusify_box, nullptr, 11, nullptr);
    return nullptr;
}

// Mapping mode: every box that can learn a mapping learns while it is on.
long learning_box(void *on, t_object *box)
{
    // The attribute is tested for first, so objects that cannot learn are left alone. The pointer
    // argument on carries just the flag, null for off.
    t_object *o = jbox_get_object(box);
    if (o && object_attr_get(o, sym("learning")))
        object_attr_setlong(o, sym("learning"), on ? 1 : 0);
    return 0;
}

// Any nonzero flag turns learning on, in subpatchers as well.
void *hub_enablemapping(t_param_hub *x, long flag)
{
    if (x->patcher)
        jpatcher_iterate(x->patcher, learning_box, reinterpret_cast<void *>(static_cast<t_ptr_int>(flag != 0)),
                         JPATCHER_ITERATE_SUBPATCHERS | JPATCHER_ITERATE_BOXES, nullptr);
    return nullptr;
}

// A second call keeps the running log, so names collected so far are not lost.
void *hub_logdeletions(t_param_hub *x)
{
    if (!x->deletions)
        x->deletions = hashtab_new(0);
    return nullptr;
}

// Ends the logging begun by hub_logdeletions and prunes each name it collected. The log is taken
// off the hub first, so that a record turning bogus during the pruning is not written into the
// table being worked through.
void *hub_prunedeletions(t_param_hub *x)
{
    t_hashtab *log = x->deletions;
    x->deletions = nullptr;
    if (!log)
        return nullptr;
    long n = 0;
    t_symbol **names = nullptr;
    // The keys come as an array that is this method's to free. With an empty log n stays 0 and the
    // loop does nothing.
    hashtab_getkeys(log, &n, &names);
    for (long i = 0; i < n; ++i)
        param_hub_prunename(x, names[i]);
    sysmem_freeptr(names);
    object_free(log);
    return nullptr;
}

// ATOM_PRIVATE methods get their arguments as raw words, without type checks, so a caller must
// pass exactly what the handler's signature takes.
void add_direct(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

} // namespace

// Further calls return at once. The life class is a bare object without constructor or destructor
// of its own, as it is there only to be attached to and freed.
void param_hub_init()
{
    if (s_class)
        return;
    s_life_class = class_new("param_hub_life", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(_sym_nobox, s_life_class);
    t_class *c = class_new("param_hub", fn_cast<method>(hub_new), fn_cast<method>(hub_free), sizeof(t_param_hub),
                           nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_param_hub, obex));
    add_direct(c, fn_cast<method>(hub_notify), "notify");
    add_direct(c, fn_cast<method>(hub_gather), "gather");
    add_direct(c, fn_cast<method>(hub_swap), "swap");
    add_direct(c, fn_cast<method>(hub_gatherandswap), "gatherandswap");
    add_direct(c, fn_cast<method>(hub_substitute), "substitute_curdata");
    add_direct(c, fn_cast<method>(hub_has_gathered), "has_gathered");
    add_direct(c, fn_cast<method>(hub_hasparameters), "hasparameters");
    add_direct(c, fn_cast<method>(hub_getowner), "getowner");
    add_direct(c, fn_cast<method>(hub_getscheduler), "getscheduler");
    add_direct(c, fn_cast<method>(hub_getnamedparameter), "getnamedparameter");
    add_direct(c, fn_cast<method>(hub_bogusify), "bogusify");
    add_direct(c, fn_cast<method>(hub_logdeletions), "logdeletions");
    add_direct(c, fn_cast<method>(hub_prunedeletions), "prunedeletions");
    add_direct(c, fn_cast<method>(hub_enablemapping), "enablemapping");
    // The other parts of the hub add their methods here, before the class is registered.
    param_hub_save_methods(c);
    param_hub_restore_methods(c);
    param_hub_value_methods(c);
    param_hub_host_methods(c);
    param_hub_query_methods(c);
    param_hub_device_methods(c);
    param_banks_hub_methods(c);
    class_addattr(c, attr_offset_new("floatprecision", _sym_char, 0, nullptr, nullptr,
                                     offsetof(t_param_hub, floatprecision)));
    class_register(_sym_nobox, c);
    run_class_registration(c);
    s_class = c;
}

// The pointer may be stale or of another class, so its validity is tested before its class is
// read.
bool param_hub_is(const void *x)
{
    return x && s_class && object_valid(const_cast<void *>(x)) && object_class(const_cast<void *>(x)) == s_class;
}

t_object *param_hub_life(t_object *hub)
{
    return param_hub_is(hub) ? reinterpret_cast<t_param_hub *>(hub)->life : nullptr;
}

t_symbol *param_hub_namespace()
{
    static t_symbol *const s = gensym("\"parameter\"");
    return s;
}

// The name is built from the holder's address, so it holds only within this run and while the
// holder lives. The prefix takes 12 of the 64 characters, which leaves ample room for a pointer.
t_symbol *param_object_patcher_to_hashtab_name(t_object *holder)
{
    if (!holder)
        return gensym("");
    char name[64];
    std::snprintf(name, sizeof name, "__parameter_%p", static_cast<void *>(holder));
    return gensym(name);
}

// The forward table, from long name to record, is found through the registration under the
// parameter namespace.
t_hashtab *param_hub_name_table_for(t_symbol *table_name)
{
    if (!table_name || !table_name->s_name[0])
        return nullptr;
    return static_cast<t_hashtab *>(object_findregistered(param_hub_namespace(), table_name));
}

// The reverse table hangs on the table name's own s_thing, where parameter_get_hub_for_patcher
// puts it, so no registration lookup is needed.
t_hashtab *param_hub_reverse_table_for(t_symbol *table_name)
{
    return table_name && table_name->s_name[0] ? static_cast<t_hashtab *>(table_name->s_thing) : nullptr;
}

// Covers both stages of a restore: pending while values are collected, applying while they are
// handed out. A null or foreign object answers false.
bool param_hub_is_applying(t_object *hub)
{
    t_param_hub *x = as_hub(hub);
    return x && (x->pending || x->applying);
}

bool param_hub_loader_in_low_priority_phase()
{
    return false;
}

void param_hub_leave_tables(t_param_object *r)
{
    t_hashtab *names = param_hub_name_table_for(r->table_name);
    t_hashtab *reverse = param_hub_reverse_table_for(r->table_name);
    void *held = nullptr;
    // With a duplicate name the table may hold another record, so the entry goes only when it is
    // this one. The entry is taken out without freeing the record.
    if (names && r->parameter_longname->s_name[0] &&
        hashtab_lookup(names, r->parameter_longname, &held) == ERR_NONE && held == r)
        hashtab_chuckkey(names, r->parameter_longname);
    // The reverse table is keyed by the record's address in the guise of a symbol; such a key must
    // never be read as a symbol.
    if (reverse)
        hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(r));
}

extern "C" {

// Finds the hub in the patcher's obex or, with create set, builds the name tables and then the
// hub. Without create it has no side effects and answers null when there is none.
t_object *parameter_get_hub_for_patcher(t_object *patcher, long create)
{
    if (!patcher)
        return nullptr;
    t_object *hub = nullptr;
    object_obex_lookup(patcher, sym("_parameter_hub"), &hub);
    if (!hub && create)
        parameter_init(); // programs that host the kernel without the patcher start-up
    // Asked again through hub, because a patcher that already has one must never get a second.
    if (hub || !create)
        return hub;
    t_symbol *name = param_object_patcher_to_hashtab_name(patcher);
    // Both tables are made together and once per holder name. If the name is still registered,
    // they are kept with their entries and only the hub is new.
    if (!object_findregistered(param_hub_namespace(), name)) {
        t_hashtab *table = hashtab_new(0);
        // The name table refers to the records without owning them, so freeing the table leaves
        // them alive.
        hashtab_flags(table, CONTAINER_FLAG_REF);
        // The registration may answer with another object than the one passed in, so its result is
        // what the patcher keeps.
        t_object *registered = static_cast<t_object *>(object_register(param_hub_namespace(), name, table));
        object_obex_storeflags(patcher, sym("_parameter_hash"), registered, CONTAINER_FLAG_REF);
        t_hashtab *reverse = hashtab_new(0);
        hashtab_flags(reverse, CONTAINER_FLAG_DATA);
        // From here param_hub_reverse_table_for finds the table.
        name->s_thing = reinterpret_cast<t_object *>(reverse);
    }
    t_atom a;
    atom_setobj(&a, patcher);
    // Must follow the storing of "_parameter_hash", which the hub's constructor looks up.
    hub = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("param_hub"), 1, &a));
    if (!hub)
        return nullptr;
    // Stored before the announcement below, so that a listener asking the patcher for its hub gets
    // this one.
    object_obex_store(patcher, sym("_parameter_hub"), hub);
    // The patcher must be attached before the notification, or it would not hear
    // "parameter_hub_added".
    object_attach_byptr_register(patcher, hub, _sym_nobox);
    parameter_map_initpatcher(patcher);
    object_notify(hub, sym("parameter_hub_added"), patcher);
    return hub;
}

}
