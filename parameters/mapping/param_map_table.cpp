// The mapping model: the registry of source kinds, the table of each
// top-level patcher, mapping records and their dictionary form, the direct
// and undoable operations and the table's answer to its parameters.
#include "parameters/mapping/param_map_internal.h"

#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "core/object/messages/dispatch.h"
#include "parameters/parameter_hub.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/key.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/param_global.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>


namespace {

// The registry behind the mapping model, held once in s_global. sources finds the record of a type
// by its symbol, while order keeps the same types in the order of registration, so that walks over
// them are repeatable. A new type has to go into both, or it could be looked up but would be
// missed by the walks over types. midi and key are the objects whose methods serve the two
// built-in types.
struct t_parameter_map_global {
    t_object ob;
    hashtab *sources; // type -> source record (owned)
    std::vector<t_symbol *> *order;
    t_object *midi;
    t_object *key;
};

// Set by parameter_map_init and null until then. as_table compares against it to recognise a
// table, and parameter_map_gettable makes no table while it is null.
t_class *s_table_class = nullptr;
t_class *s_source_class = nullptr;
t_class *s_global_class = nullptr;
t_class *s_midi_kind_class = nullptr;
t_class *s_key_kind_class = nullptr;
// Also serves as the mark that start-up has run: parameter_map_init returns at once when it is
// set, and the registry functions answer with a failure or an empty result while it is null.
t_parameter_map_global *s_global = nullptr;
// Shortcuts past the hash table for param_map_source_of, filled in when the built-in types are
// registered.
t_parameter_map_source *s_midi_source = nullptr;
t_parameter_map_source *s_key_source = nullptr;

// The list of all tables; recursive, as setting a parameter during a walk
// may free a patcher and with it a table on the same thread.
std::recursive_mutex s_tables_mutex;
// Allocated with the first table and deleted with the last, so null means that no table exists.
// Tables are listed here but not owned by the list.
std::vector<t_parameter_map *> *s_tables = nullptr;
long s_tables_removed = 0; // counts removals, so a walk knows its copy holds

// Filled by parameter_map_init before the first class is made; the code compares these symbols by
// pointer.
param_map_symbols s_syms;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Checked cast from a plain object. Null or an object of another class gives null, which is why
// the public functions can pass the result of a failed table lookup straight in and test once.
t_parameter_map *as_table(t_object *x)
{
    return x && object_class(x) == s_table_class ? reinterpret_cast<t_parameter_map *>(x) : nullptr;
}

// Gives a source record its colour: the two built-in types take theirs from the host theme, while
// other types take the next of nine fixed colours. The first such type is red, the second green,
// the third blue, and the tenth is red again.
void set_colour(t_parameter_map_source *r, t_symbol *type)
{
    static long cycle = 0;
    static const double kCycle[9][3] = {{1, 0, 0},   {0, 1, 0},   {0, 0, 1},     {1, 1, 0},    {1, 0, 1},
                                        {0, 1, 1},   {1, 0.5, 0.5}, {0.5, 1, 0.5}, {0.5, 0.5, 1}};
    // The value -1 stands for a type with no theme entry and leads to the fixed colours further
    // down.
    long entry = type == s_syms.midi ? 15 : type == s_syms.key ? 14 : -1;
    if (entry >= 0) {
        // The host-theme table's colour of the entry, read by name: the
        // colour lookup by index would build the table of "dova_" aliases
        // now, before the theme colours registered later in start-up.
        t_object *global = param_global_getinstance();
        t_symbol *name = param_global_index_to_colorname(global, entry);
        const t_jrgba *found = name ? param_global_get_legacy_rgba(global, name->s_name) : nullptr;
        // A theme entry that has no name or no colour falls back to opaque black, so a missing
        // theme colour does not stop the registration.
        t_jrgba c = found ? *found : t_jrgba{0, 0, 0, 1};
        r->red = c.red;
        r->green = c.green;
        r->blue = c.blue;
        return;
    }
    // The counter is static and moves on only for types outside the theme, so registering midi or
    // key does not use up a colour.
    const double *c = kCycle[cycle++ % 9];
    r->red = c[0];
    r->green = c[1];
    r->blue = c[2];
}

// Dictionaries of the table stay in their read-only mode: the table's lock
// guards them.
t_dictionary *new_readonly()
{
    t_dictionary *d = dictionary_new();
    if (d)
        dictionary_readonly(d, 1);
    return d;
}

// Looks up a nested dictionary without making it. A null parent gives null, so lookups can be
// chained: a type with no mappings gives null here, and record_in then gives null as well.
t_dictionary *subdict(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    if (!d || dictionary_getdictionary(d, key, &o) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// Finds the nested dictionary or makes an empty one. The parent owns the new dictionary once the
// append succeeds; if it fails, the new one still belongs to this function and is freed here.
t_dictionary *subdict_make(t_dictionary *d, t_symbol *key)
{
    if (t_dictionary *found = subdict(d, key))
        return found;
    t_dictionary *made = new_readonly();
    if (made && dictionary_appenddictionary(d, key, &made->d_obj) != ERR_NONE) {
        object_free(made);
        return nullptr;
    }
    return made;
}

// Fetches the record of one target from a type's dictionary. Records are plain sysmem memory
// stored under an object pointer type, so the result must be cast back and must not be sent
// messages. It remains the stored record, not a copy, and goes away with its entry.
t_parameter_mapinfo *record_in(t_dictionary *d, t_symbol *dstname)
{
    t_object *o = nullptr;
    if (!d || dictionary_getobject_ext(d, dstname, 0, &o) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_parameter_mapinfo *>(o);
}

void rdlock(t_parameter_map *x)
{
    systhread_rwlock_rdlock(x->lock);
}
void rdunlock(t_parameter_map *x)
{
    systhread_rwlock_rdunlock(x->lock);
}
// Needed around changes to the tree of dictionaries or to the fields of a stored record.
// create_locked and delete_locked do not take it themselves and rely on the caller holding it.
void wrlock(t_parameter_map *x)
{
    systhread_rwlock_wrlock(x->lock);
}
void wrunlock(t_parameter_map *x)
{
    systhread_rwlock_wrunlock(x->lock);
}

// Forgets the last source looked at. cache_dict points into the mappings without owning anything
// there, so it has to be dropped when those dictionaries are freed, or it would point at freed
// memory.
void clear_cache(t_parameter_map *x)
{
    std::lock_guard lock(*x->cache_mutex);
    x->cache_type = x->cache_name = nullptr;
    x->cache_dict = nullptr;
}

// A mapping may name a parameter that is not there yet (a document's
// mappings come back before its boxes): the table hears of new records from
// the hub and observes those it maps.
void observe_hub(t_parameter_map *x)
{
    // A table with no patcher has no hub. The hub already observed is left alone, so repeated
    // calls do not attach twice.
    t_object *hub = x->patcher ? parameter_get_hub_for_patcher(x->patcher, 0) : nullptr;
    if (!hub || hub == x->observed_hub)
        return;
    // A table observes one hub at a time, so the old one is let go before the new one is attached.
    if (x->observed_hub)
        object_detach_byptr(x, x->observed_hub);
    if (object_attach_byptr_register(x, hub, _sym_nobox) == ERR_NONE)
        x->observed_hub = hub;
}

// Starts or stops observing the parameter record behind a target name. If that record does not
// exist yet, attaching falls back to observing the hub, whose later param_add message lets added()
// finish the job; detaching has nothing to undo then.
void attach_target(t_parameter_map *x, t_symbol *dstname, bool attach)
{
    if (!x->patcher || !dstname)
        return;
    t_object *record = object_parameter_get_param_object(x->patcher, dstname);
    if (!record) {
        if (attach)
            observe_hub(x);
        return;
    }
    if (attach)
        object_attach_byptr_register(x, record, _sym_nobox);
    else
        object_detach_byptr(x, record);
}

// Deletes the D entry of (type, target) and its reference in S; the lock is
// the caller's.
long delete_locked(t_parameter_map *x, t_symbol *srctype, t_symbol *dstname)
{
    t_dictionary *d = subdict(x->mappings, srctype);
    t_parameter_mapinfo *r = record_in(d, dstname);
    if (!r)
        return -1;
    // Read before the entry is deleted, because the record's memory goes with the entry and the
    // source name is needed afterwards.
    t_symbol *srcname = r->srcname;
    long result = 0;
    if (dictionary_deleteentry(d, dstname) != ERR_NONE) {
        cpost("parameter_map: error deleting MEMORY %s -> %s (%s)\n", srcname->s_name, dstname->s_name,
              srctype->s_name);
        result = -1;
    }
    t_dictionary *s = subdict(d, s_syms.sources);
    t_dictionary *targets = subdict(s, srcname);
    // The entry is chucked and not deleted: it is a mere reference to the record, which the
    // deletion above has already released.
    if (!targets || dictionary_chuckentry(targets, dstname) != ERR_NONE) {
        cpost("parameter_map: error deleting REF %s -> %s (%s)\n", srcname->s_name, dstname->s_name,
              srctype->s_name);
        result = -1;
    }
    attach_target(x, dstname, false);
    if (targets && dictionary_getentrycount(targets) == 0)
        dictionary_deleteentry(s, srcname);
    // This also frees d and s, so a caller holding a pointer to the type's dictionary must look it
    // up again after delete_locked.
    if (s && dictionary_getentrycount(s) == 0)
        dictionary_deleteentry(x->mappings, srctype);
    {
        // The cached dictionary may be the one just removed with its last target, so a match on
        // type and source drops the cache even if other targets remain.
        std::lock_guard lock(*x->cache_mutex);
        if (x->cache_name == srcname && x->cache_type == srctype) {
            x->cache_type = x->cache_name = nullptr;
            x->cache_dict = nullptr;
        }
    }
    param_map_signal(x);
    return result;
}

// Stores a record under the caller's write lock and takes it over: on success the type's
// dictionary owns it, and on the failures handled here it is freed, so the caller must not touch r
// after a failed call. It must come from sysmem_newptr or its clearing variant. A target has at
// most one mapping in a type, so an existing one is replaced.
long create_locked(t_parameter_map *x, t_parameter_mapinfo *r)
{
    if (!r || !parameter_map_global_verify_srctype(r->srctype) || !r->srcname || !r->dstname) {
        if (r)
            sysmem_freeptr(r);
        return -1;
    }
    t_dictionary *d = subdict_make(x->mappings, r->srctype);
    if (!d) {
        sysmem_freeptr(r);
        return -1;
    }
    // The old mapping may belong to another source, so it is taken out through delete_locked,
    // which also clears its reference there. Storing over it would leave that reference pointing
    // at freed memory.
    if (record_in(d, r->dstname))
        delete_locked(x, r->srctype, r->dstname);
    d = subdict_make(x->mappings, r->srctype); // the deletion may have removed an emptied type
    t_dictionary *s = subdict_make(d, s_syms.sources);
    t_dictionary *targets = subdict_make(s, r->srcname);
    if (!targets) {
        sysmem_freeptr(r);
        return -1;
    }
    // The record is filed twice: by source as a mere reference, so that a source event finds its
    // targets, and by target as the entry that owns the memory. Swapping the two flags would make
    // the pruning of an empty source free a record that is still in use.
    dictionary_appendobject_flags(targets, r->dstname, reinterpret_cast<t_object *>(r), CONTAINER_FLAG_REF);
    dictionary_appendobject_flags(d, r->dstname, reinterpret_cast<t_object *>(r), CONTAINER_FLAG_MEMORY);
    param_map_signal(x);
    {
        // The source just mapped becomes the cached one, which replaces a cache entry that could
        // still name a dictionary from before the change.
        std::lock_guard lock(*x->cache_mutex);
        x->cache_type = r->srctype;
        x->cache_name = r->srcname;
        x->cache_dict = targets;
    }
    // Comes after the record is filed: if the parameter does not exist yet, the hub is observed,
    // and added() then needs to find the mapping in the table.
    attach_target(x, r->dstname, true);
    return 0;
}

// Drops the whole tree and starts an empty one. The caller holds the write lock and has to call
// clear_cache as well, since the cached dictionary goes with the tree.
void free_mappings(t_parameter_map *x)
{
    if (!x->mappings)
        return;
    object_free(x->mappings);
    x->mappings = new_readonly();
}

// Change signal, on the main thread.
void param_map_qfn(t_parameter_map *x)
{
    // Runs later than the change that asked for it, through the table's qelem, so several changes
    // in a row can end in a single refresh.
    if (!x->patcher)
        return;
    object_notify(x, sym("updatewindow"), nullptr);
    param_map_each_view(
        x->patcher, [](t_object *view, void *) { object_method(view, sym("repaintlearningfocusbox")); }, nullptr);
}

// Key events come from the event notifier, which start-up may make after
// the mapping classes: the first table attaches when it is there.
void attach_notifier()
{
    // Set only when the attach succeeds, so a call made too early, or one that failed, is simply
    // tried again with the next table.
    static bool attached = false;
    auto *notifier = static_cast<t_object *>(sym("##eventnotifier##")->s_thing);
    if (attached || !s_global || !notifier || !object_valid(notifier))
        return;
    attached = object_attach_byptr_register(s_global, notifier, _sym_nobox) == ERR_NONE;
}

// Makes the table of one top-level patcher. It does not store the table in the patcher;
// parameter_map_gettable does that and is what keeps it to one table for each patcher.
t_parameter_map *table_new(t_object *patcher)
{
    attach_notifier();
    auto *x = static_cast<t_parameter_map *>(object_alloc(s_table_class));
    if (!x)
        return nullptr;
    x->patcher = patcher;
    x->mappings = new_readonly();
    systhread_rwlock_new(&x->lock, 1);
    x->refresh = qelem_new(x, fn_cast<method>(param_map_qfn));
    x->mode = 0;
    x->modetype = nullptr;
    x->feedback = hashtab_new(0);
    x->cache_type = x->cache_name = nullptr;
    x->cache_dict = nullptr;
    x->cache_mutex = new std::mutex;
    x->in_zovtilde = -1;
    x->observed_hub = nullptr;
    {
        // The table joins the list after its lock, mutex and dictionaries exist, because a walk on
        // another thread may call on it as soon as it is listed.
        std::lock_guard lock(s_tables_mutex);
        if (!s_tables)
            s_tables = new std::vector<t_parameter_map *>;
        s_tables->push_back(x);
    }
    // Through this attachment the table receives the source events that the global object sends
    // out; table_notify takes them up.
    if (s_global)
        object_attach_byptr_register(x, s_global, _sym_nobox);
    return x;
}

// Undoes table_new in an order that matters: first the table leaves the list so that no new walk
// meets it, then it stops being notified, then its queued refresh goes, and the data and locks go
// last.
void table_free(t_parameter_map *x)
{
    {
        std::lock_guard lock(s_tables_mutex);
        if (s_tables) {
            s_tables->erase(std::remove(s_tables->begin(), s_tables->end(), x), s_tables->end());
            // Tells a walk in progress on this thread that its copy of the list may now hold a
            // table that is gone.
            ++s_tables_removed;
            if (s_tables->empty()) {
                delete s_tables;
                s_tables = nullptr;
            }
        }
    }
    if (s_global)
        object_detach_byptr(x, s_global);
    if (x->observed_hub)
        object_detach_byptr(x, x->observed_hub);
    // Freed before the mappings, so that no pending refresh runs on a table that is half taken
    // down.
    if (x->refresh)
        qelem_free(x->refresh);
    param_map_feedback_free_all(x);
    if (x->feedback)
        object_free(x->feedback);
    // Taking the write lock waits for readers that are still inside the dictionaries before these
    // are freed.
    wrlock(x);
    if (x->mappings)
        object_free(x->mappings);
    x->mappings = nullptr;
    wrunlock(x);
    systhread_rwlock_free(x->lock);
    delete x->cache_mutex;
    x->cache_mutex = nullptr;
}

// Every registered type's mapping of the target, under the write lock:
// fn(type, record) for the ones that exist.
template <class F> void each_type_mapping(t_parameter_map *x, t_symbol *dstname, F &&fn)
{
    t_symbol *types[32];
    long n = param_map_source_types(types, 32);
    for (long i = 0; i < n; ++i) {
        t_parameter_mapinfo *r = record_in(subdict(x->mappings, types[i]), dstname);
        if (r)
            fn(types[i], r);
    }
}

// Brings mappings back inside a parameter's range after the range changed. A mapping that still
// fits is left as it is; one that sticks out at either end is reset to the full new range and
// keeps its direction. With a new range of 0 to 100, a mapping from 20 to 120 becomes 0 to 100,
// and one from 120 down to 20 becomes 100 to 0.
void range_changed(t_parameter_map *x, t_object *record)
{
    double lo = 0, hi = 0;
    t_symbol *name = object_attr_getsym(record, sym("parameter_longname"));
    lo = object_attr_getfloat(record, sym("parameter_mmin"));
    hi = object_attr_getfloat(record, sym("parameter_mmax"));
    bool changed = false;
    wrlock(x);
    each_type_mapping(x, name, [&](t_symbol *, t_parameter_mapinfo *r) {
        // The ends are sorted for the test only, since an inverted mapping has min above zez.
        double low = std::min(r->min, r->zez), high = std::max(r->min, r->zez);
        if (low < lo || high > hi) {
            bool inverted = r->min > r->zez;
            r->min = inverted ? hi : lo;
            r->zez = inverted ? lo : hi;
            changed = true;
        }
    });
    wrunlock(x);
    if (changed)
        param_map_signal(x);
}

// Deletes the mappings of a parameter that has gone, in each type that has one. These deletions go
// straight to the table and not through the patcher's controller.
void remove_target(t_parameter_map *x, t_object *record, t_symbol *name)
{
    // Detached here by the record itself, because delete_locked finds the record by its name and
    // that lookup may no longer lead to this one.
    object_detach_byptr(x, record);
    t_symbol *types[32];
    long n = param_map_source_types(types, 32);
    wrlock(x);
    for (long i = 0; i < n; ++i)
        if (record_in(subdict(x->mappings, types[i]), name))
            delete_locked(x, types[i], name);
    wrunlock(x);
    param_map_signal(x);
}

// Moves the mappings of a renamed parameter to its new name. The target name is a dictionary key,
// so the entry has to be taken out and filed again; changing dstname in the stored record would
// leave it under the old key.
void renamed(t_parameter_map *x, t_object *record, t_symbol *oldname)
{
    t_symbol *now = object_attr_getsym(record, sym("parameter_longname"));
    if (!oldname || !oldname->s_name[0] || !now || now == oldname)
        return;
    t_symbol *types[32];
    long n = param_map_source_types(types, 32);
    wrlock(x);
    for (long i = 0; i < n; ++i) {
        t_parameter_mapinfo *r = record_in(subdict(x->mappings, types[i]), oldname);
        if (!r)
            continue;
        // Copied before the deletion, which frees the stored record. create_locked then takes over
        // the copy, so there is nothing to free here.
        t_parameter_mapinfo *copy = param_map_copyinfo(r);
        delete_locked(x, types[i], oldname);
        if (copy) {
            copy->dstname = now;
            create_locked(x, copy);
        }
    }
    wrunlock(x);
    param_map_signal(x);
}

// A record new to the hub: observed when one of its name is mapped.
void added(t_parameter_map *x, t_object *record)
{
    t_symbol *name = object_attr_getsym(record, gensym("parameter_longname"));
    if (!name)
        return;
    bool mapped = false;
    systhread_rwlock_rdlock(x->lock);
    // The read lock is enough for this use, as the callback sets a flag and leaves the records
    // alone.
    each_type_mapping(x, name, [&](t_symbol *, t_parameter_mapinfo *) { mapped = true; });
    systhread_rwlock_rdunlock(x->lock);
    if (mapped) {
        object_detach_byptr(x, record); // attached once, however often it is added
        object_attach_byptr_register(x, record, _sym_nobox);
    }
}

// The one entry for what the table observes, sorted by sender and message. Source events from the
// global object come first as they need no parameter record, then the hub's news, and what remains
// must come from a parameter record. Most of the tests are cheap symbol comparisons placed ahead
// of any method call on the sender.
void *table_notify(t_parameter_map *x, t_symbol *, t_symbol *msg, t_object *sender, void *data)
{
    static t_symbol *const rename = gensym("rename"), *const bogus = gensym("parameter_bogus"),
                           *const range = gensym("parameter_range"), *const record = gensym("param_object"),
                           *const getfreed = gensym("getfreed"), *const longname = gensym("parameter_longname");
    if (msg == s_syms.event && sender == &s_global->ob) {
        parameter_map_event(&x->ob, static_cast<t_parameter_map_sourceevent *>(data));
        return nullptr;
    }
    static t_symbol *const param_add = gensym("param_add"), *const param_modify = gensym("param_modify");
    if (sender && sender == x->observed_hub && data) {
        // A new record, or one that took a new name: {record, attribute, ...}.
        if (msg == param_add)
            added(x, static_cast<t_object *>(data));
        else if (msg == param_modify && static_cast<void **>(data)[1] == longname)
            added(x, static_cast<t_object *>(static_cast<void **>(data)[0]));
        if (msg == param_add || msg == param_modify)
            return nullptr;
    }
    // The hub is going away, so only the pointer is dropped. Clearing it lets observe_hub attach
    // to a later hub.
    if (msg == _sym_free && sender && sender == x->observed_hub) {
        x->observed_hub = nullptr;
        return nullptr;
    }
    // Records tell of every value: only these few matter here.
    t_symbol *attr = nullptr;
    if (msg == _sym_attr_modified) {
        // For an attribute change, data is the attribute object, and its name tells which
        // attribute it was.
        attr = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
        if (attr != bogus && attr != range)
            return nullptr;
    } else if (msg != _sym_free && msg != rename) {
        return nullptr;
    }
    if (!sender || object_classname(sender) != record)
        return nullptr;
    // While the whole patcher is being freed, its parameters go one after another. Deleting the
    // mapping of each would be wasted work on a table that is going too, so the table just stops
    // observing.
    if (x->patcher && object_method(x->patcher, getfreed)) {
        object_detach_byptr(x, sender);
        return nullptr;
    }
    t_symbol *name = object_attr_getsym(sender, longname);
    if (!name)
        return nullptr;
    if (msg == _sym_free) {
        // The freed record may not be the one that now answers to the name. If its parameter_bogus
        // is 3 and another record has the same name, the mapping is kept and the table observes
        // that other record from now on.
        t_object *other = object_parameter_get_param_object(x->patcher, name);
        if (object_attr_getlong(sender, sym("parameter_bogus")) == 3 && other && other != sender) {
            object_detach_byptr(x, sender);
            object_attach_byptr_register(x, other, _sym_nobox);
            return nullptr;
        }
        remove_target(x, sender, name);
    } else if (msg == _sym_attr_modified) {
        if (attr == bogus) {
            t_atom_long v = object_attr_getlong(sender, attr);
            // The values 0 and 3 leave the mapping in place; with other values the record no
            // longer counts as a target and its mappings are deleted.
            if (v != 0 && v != 3)
                remove_target(x, sender, name);
        } else {
            range_changed(x, sender);
        }
    } else if (msg == rename) {
        // For a rename, data carries the old name, while the record already answers with the new
        // one.
        renamed(x, sender, static_cast<t_symbol *>(data));
    }
    return nullptr;
}

void *table_updatewindow(t_parameter_map *x, t_object *window)
{
    parameter_map_updatewindow(&x->ob, window);
    return nullptr;
}

void *source_kind_new(t_symbol *classname)
{
    t_class *c = class_findbyname(_sym_nobox, classname);
    return c ? object_alloc(c) : nullptr;
}

void global_free(t_parameter_map_global *x)
{
    delete x->order;
    x->order = nullptr;
}

void *global_notify(t_parameter_map_global *x, t_symbol *s, t_symbol *msg, t_object *sender, void *data);

// Makes a class without a constructor; instances come from object_alloc and their fields are set
// by the code that makes them. The caller still has to add the methods and register the class.
t_class *nobox_class(const char *name, long size, method mfree)
{
    t_class *c = class_new(name, nullptr, mfree, size, nullptr, 0);
    return c;
}

}

const param_map_symbols &pm_sym()
{
    return s_syms;
}

// Finds the registered record of a type, or null for a type that is unknown, null, or asked for
// before start-up. The record belongs to the registry and must not be freed by callers.
t_parameter_map_source *param_map_source_of(t_symbol *srctype)
{
    // The two built-in sources are asked for with every event.
    if (srctype == s_syms.midi && s_midi_source)
        return s_midi_source;
    if (srctype == s_syms.key && s_key_source)
        return s_key_source;
    void *v = nullptr;
    if (!s_global || !srctype || hashtab_lookup(s_global->sources, srctype, &v) != ERR_NONE)
        return nullptr;
    return static_cast<t_parameter_map_source *>(v);
}

// Writes up to max types in the order of registration and returns how many were written. Types
// beyond max are left out, so the result does not tell whether there were more.
long param_map_source_types(t_symbol **out, long max)
{
    if (!s_global || !s_global->order)
        return 0;
    long n = 0;
    for (t_symbol *s : *s_global->order)
        if (n < max)
            out[n++] = s;
    return n;
}

// Finds the top-level patcher for a patcher or for an object inside one. Nested patchers therefore
// lead to the same top, and through it to the same table.
t_object *param_map_toppatcher(t_object *x)
{
    if (!x)
        return nullptr;
    t_object *patcher = x;
    if (!jpatcher_is_patcher(patcher)) {
        patcher = nullptr;
        // An object that is not a patcher itself is asked for the one it was made in, which is
        // kept in its obex under #P.
        object_obex_lookup(x, _sym_pound_P, &patcher);
        if (!patcher)
            return nullptr;
    }
    t_object *top = jpatcher_get_toppatcher(patcher);
    return top ? top : patcher;
}

// Makes a copy on the heap that belongs to the caller, who frees it with sysmem_freeptr or hands
// it to create_locked.
t_parameter_mapinfo *param_map_copyinfo(const t_parameter_mapinfo *info)
{
    if (!info)
        return nullptr;
    auto *copy = static_cast<t_parameter_mapinfo *>(sysmem_newptrclear(sizeof(t_parameter_mapinfo)));
    if (copy)
        *copy = param_map_snapshot(info);
    return copy;
}

// Asks for a refresh without doing it on the spot, so it can be called with the table's lock held
// and from threads other than the main one.
void param_map_signal(t_parameter_map *x)
{
    if (x && x->refresh)
        qelem_set(x->refresh);
}

// Visits the views of the patcher and of the patchers nested in it. The callback passed to the
// traversal cannot capture, so fn and arg travel in a small struct on the stack, which is alive
// for the whole walk.
void param_map_each_view(t_object *toppatcher, void (*fn)(t_object *view, void *arg), void *arg)
{
    if (!toppatcher)
        return;
    struct walk {
        void (*fn)(t_object *, void *);
        void *arg;
    } w{fn, arg};
    long result = 0;
    jpatcher_traverse(
        toppatcher,
        [](t_object *patcher, void *a) -> long {
            auto *w = static_cast<walk *>(a);
            for (t_object *v = jpatcher_get_firstview(patcher); v; v = patcherview_get_nextview(v))
                w->fn(v, w->arg);
            return 0;
        },
        &w, &result);
}

// Calls fn for the tables listed when the walk starts. The mutex stays held throughout, so tables
// on other threads cannot be added or freed meanwhile; a table made by fn on this thread is not
// visited in this walk.
void param_map_each_table_imp(void (*fn)(t_object *table, void *arg), void *arg)
{
    std::lock_guard lock(s_tables_mutex);
    if (!s_tables)
        return;
    // A copy, as a table may go while one is called (on this thread: the
    // mutex is recursive); after a removal each is looked up again.
    t_parameter_map *copy[64];
    // Used for more than 64 tables only, so the usual walk allocates nothing.
    std::vector<t_parameter_map *> more;
    size_t n = s_tables->size();
    t_parameter_map **tables = copy;
    if (n > 64) {
        more = *s_tables;
        tables = more.data();
    } else {
        std::copy(s_tables->begin(), s_tables->end(), copy);
    }
    const long generation = s_tables_removed;
    for (size_t i = 0; i < n; ++i) {
        if (generation != s_tables_removed &&
            (!s_tables || std::find(s_tables->begin(), s_tables->end(), tables[i]) == s_tables->end()))
            continue;
        fn(&tables[i]->ob, arg);
    }
}

namespace {

// Passes key events from the event notifier on to the mapping code, with true for a press and
// false for a release. Other messages of the notifier are ignored.
void *global_notify(t_parameter_map_global *, t_symbol *, t_symbol *msg, t_object *, void *data)
{
    if (msg != s_syms.key && msg != sym("keyup"))
        return nullptr;
    param_map_key_event(msg == s_syms.key, static_cast<const t_zov_keyevent *>(data));
    return nullptr;
}

}

extern "C" {

// Start-up of the mapping model, in a fixed order: symbols, then classes, then the global object,
// then the two built-in types. A second call does nothing.
void parameter_map_init(void)
{
    if (s_global)
        return;
    // The values are matched to the fields of param_map_symbols by position, so a symbol added or
    // moved there must be added or moved here at the same place.
    s_syms = {sym("##sources##"), sym("srctype"), sym("srcname"),       sym("dstname"),
              sym("min"),         sym("zez"),     sym("scale"),         sym("steps"),
              sym("flags"),       sym("active"),  sym("relative"),      sym("trigger"),
              sym("toggle"),      sym("pickup"),  sym("parameter_map"), sym("midi"),
              sym("key"),         sym("##parameter_maps##"), sym("##mappingswindow##"), sym("event")};

    s_table_class = nobox_class("_parameter_map", sizeof(t_parameter_map), fn_cast<method>(table_free));
    class_addmethod(s_table_class, fn_cast<method>(table_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(s_table_class, fn_cast<method>(table_updatewindow), "updatewindow", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_table_class);

    param_map_box_initclass();

    s_source_class = nobox_class("parameter_map_source", sizeof(t_parameter_map_source), nullptr);
    class_register(_sym_nobox, s_source_class);

    s_midi_kind_class = nobox_class("parameter_map_source_midi", sizeof(t_object), nullptr);
    class_addmethod(s_midi_kind_class, fn_cast<method>(parameter_map_source_midi_getreadablename),
                    "getreadablename", ATOM_PRIVATE, 0);
    class_addmethod(s_midi_kind_class, fn_cast<method>(parameter_map_source_midi_setreadablename),
                    "setreadablename", ATOM_PRIVATE, 0);
    class_addmethod(s_midi_kind_class, fn_cast<method>(parameter_map_source_midi_custommap), "custommap",
                    ATOM_PRIVATE, 0);
    class_addmethod(s_midi_kind_class, fn_cast<method>(parameter_map_source_midi_isequal), "isequal",
                    ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_midi_kind_class);

    // The "setreadablename" of keys is added by the class's registration
    // hook, when the program has one.
    s_key_kind_class = nobox_class("parameter_map_source_key", sizeof(t_object), nullptr);
    class_addmethod(s_key_kind_class, fn_cast<method>(parameter_map_source_key_getreadablename),
                    "getreadablename", ATOM_PRIVATE, 0);
    class_addmethod(s_key_kind_class, fn_cast<method>(parameter_map_source_key_custommap), "custommap",
                    ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_key_kind_class);

    s_global_class = nobox_class("parameter_map_global", sizeof(t_parameter_map_global),
                                 fn_cast<method>(global_free));
    class_addmethod(s_global_class, fn_cast<method>(global_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_global_class);

    param_map_event_initclass();
    param_map_names_init();

    auto *g = static_cast<t_parameter_map_global *>(object_alloc(s_global_class));
    if (!g)
        return;
    g->sources = hashtab_new(0);
    g->order = new std::vector<t_symbol *>;
    // Has to be set before the two registrations below, which return -1 while there is no global
    // object.
    s_global = g;
    g->midi = static_cast<t_object *>(source_kind_new(sym("parameter_map_source_midi")));
    g->key = static_cast<t_object *>(source_kind_new(sym("parameter_map_source_key")));
    parameter_map_global_registersource(g->midi, s_syms.midi, PARAMETER_MAP_FLAG_RELATIVE);
    parameter_map_global_registersource(g->key, s_syms.key, PARAMETER_MAP_FLAG_SWITCH);
    attach_notifier();
}

// Adds a type to the registry. The kind object must answer to both getreadablename and
// setreadablename; custommap and isequal are looked up too but may be missing. A type already
// registered is refused and keeps its first record. Returns 0 on success and -1 otherwise.
long parameter_map_global_registersource(t_object *kind, t_symbol *srctype, long flags)
{
    if (!s_global)
        return -1;
    if (srctype && param_map_source_of(srctype)) {
        error("parameter mapping source %s already registered", srctype->s_name);
        return -1;
    }
    method get = kind ? object_getmethod(kind, sym("getreadablename")) : nullptr;
    method set = kind ? object_getmethod(kind, sym("setreadablename")) : nullptr;
    if (!srctype || !kind || !get || !set) {
        error("could not register parameter mapping source %s: invalid arguments",
              srctype ? srctype->s_name : "");
        return -1;
    }
    auto *r = static_cast<t_parameter_map_source *>(object_alloc(s_source_class));
    if (!r)
        return -1;
    r->kind = kind;
    r->srctype = srctype;
    // The methods are looked up once and kept, so a method added to the kind's class after
    // registration is not seen.
    r->getreadablename = get;
    r->setreadablename = set;
    r->custommap = object_getmethod(kind, sym("custommap"));
    r->isequal = object_getmethod(kind, sym("isequal"));
    r->flags = static_cast<int32_t>(flags);
    set_colour(r, srctype);
    hashtab_store(s_global->sources, srctype, r);
    s_global->order->push_back(srctype);
    if (srctype == s_syms.midi)
        s_midi_source = r;
    else if (srctype == s_syms.key)
        s_key_source = r;
    return 0;
}

long parameter_map_global_verify_srctype(t_symbol *srctype)
{
    return param_map_source_of(srctype) ? 1 : 0;
}

// Writes four doubles, the last being a fixed alpha of 1, so rgba must have room for four. An
// unknown type returns -1 and leaves rgba untouched.
long parameter_map_global_getsourcecolor(t_symbol *srctype, double *rgba)
{
    t_parameter_map_source *r = param_map_source_of(srctype);
    if (!r || !rgba)
        return -1;
    rgba[0] = r->red;
    rgba[1] = r->green;
    rgba[2] = r->blue;
    rgba[3] = 1;
    return 0;
}

// Asks the type's own kind object for the name to show. For an unknown type the source name comes
// back unchanged.
t_symbol *parameter_map_readablesrcname_fromsrcname(t_symbol *srctype, t_symbol *srcname)
{
    t_parameter_map_source *r = param_map_source_of(srctype);
    if (!r || !r->getreadablename)
        return srcname;
    using fn = t_symbol *(*)(t_object *, t_symbol *);
    return fn_cast<fn>(r->getreadablename)(r->kind, srcname);
}

// Finds the table of the top-level patcher that x belongs to, and makes it if create is set. With
// create at 0 a patcher that never had a mapping gives null, which the callers treat as having
// none.
t_object *parameter_map_gettable(t_object *x, long create)
{
    t_object *top = param_map_toppatcher(x);
    if (!top)
        return nullptr;
    t_object *table = nullptr;
    object_obex_lookup(top, s_syms.table_key, &table);
    if (table || !create || !s_table_class)
        return table;
    t_parameter_map *made = table_new(top);
    if (!made)
        return nullptr;
    // The table hangs in the patcher's obex under this key. That is what later calls find, so a
    // table not stored here would be made anew with each request.
    object_obex_store(top, s_syms.table_key, &made->ob);
    return &made->ob;
}

void parameter_map_initpatcher(t_object *patcher)
{
    // Called as a hub is made: mappings restored before it may name its
    // parameters.
    t_parameter_map *x = as_table(parameter_map_gettable(patcher, 1));
    if (x && x->mappings && dictionary_getentrycount(x->mappings) > 0)
        observe_hub(x);
}

// Builds a record from its dictionary form. srctype and dstname given as arguments win over those
// in the dictionary, which lets the short form omit them; srcname must be in the dictionary.
// Returns null if one of the three names is missing. The record is not yet in a table and belongs
// to the caller.
t_parameter_mapinfo *parameter_mapinfo_fromdictionary(t_object *patcher, t_symbol *srctype, t_symbol *dstname,
                                                      t_dictionary *d)
{
    t_symbol *srcname = nullptr;
    if (!d || dictionary_getsym(d, s_syms.srcname, &srcname) != ERR_NONE || !srcname)
        return nullptr;
    if (!srctype && (dictionary_getsym(d, s_syms.srctype, &srctype) != ERR_NONE || !srctype))
        return nullptr;
    if (!dstname && (dictionary_getsym(d, s_syms.dstname, &dstname) != ERR_NONE || !dstname))
        return nullptr;
    auto *r = static_cast<t_parameter_mapinfo *>(sysmem_newptrclear(sizeof(t_parameter_mapinfo)));
    if (!r)
        return nullptr;
    r->patcher = patcher;
    r->srctype = srctype;
    r->srcname = srcname;
    r->dstname = dstname;
    // Values for keys that the dictionary leaves out. They must agree with what
    // parameter_mapinfo_todictionary leaves out, or a record would change by being saved and read
    // back. min starts at 0 from the cleared memory.
    r->zez = 1;
    r->scale = 1;
    r->active = 1;
    r->pickup_reset = 1;
    t_atom_long l = 0;
    double f = 0;
    if (dictionary_getlong(d, s_syms.flags, &l) == ERR_NONE)
        r->flags = static_cast<int32_t>(l);
    if (dictionary_getfloat(d, s_syms.min, &f) == ERR_NONE)
        r->min = f;
    if (dictionary_getfloat(d, s_syms.zez, &f) == ERR_NONE)
        r->zez = f;
    if (dictionary_getfloat(d, s_syms.scale, &f) == ERR_NONE)
        r->scale = f;
    if (dictionary_getlong(d, s_syms.steps, &l) == ERR_NONE)
        r->steps = l;
    if (dictionary_getlong(d, s_syms.active, &l) == ERR_NONE)
        r->active = static_cast<char>(l & 0xff);
    if (dictionary_getlong(d, s_syms.relative, &l) == ERR_NONE)
        r->relative = static_cast<int32_t>(l);
    // The key toggle is accepted in place of trigger, and is read only if trigger is absent.
    if (dictionary_getlong(d, s_syms.trigger, &l) == ERR_NONE ||
        dictionary_getlong(d, s_syms.toggle, &l) == ERR_NONE)
        r->trigger = static_cast<int32_t>(l);
    else
        l = 0;
    if (dictionary_getlong(d, s_syms.pickup, &l) == ERR_NONE)
        r->pickup = static_cast<int32_t>(l);
    return r;
}

// Writes a record as a dictionary that the caller must free. With full at 0 the type and target
// are left out, so the reader must know them from elsewhere. Values equal to the reader's defaults
// are skipped: a record with scale 1, active set and the other options at 0 gives just its names,
// min and zez.
t_dictionary *parameter_mapinfo_todictionary(t_parameter_mapinfo *r, long full)
{
    if (!r)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    if (full) {
        dictionary_appendsym(d, s_syms.srctype, r->srctype);
        dictionary_appendsym(d, s_syms.srcname, r->srcname);
        dictionary_appendsym(d, s_syms.dstname, r->dstname);
    } else {
        dictionary_appendsym(d, s_syms.srcname, r->srcname);
    }
    dictionary_appendfloat(d, s_syms.min, r->min);
    dictionary_appendfloat(d, s_syms.zez, r->zez);
    // Compared with a tolerance, so a scale that differs from 1 by rounding is not written.
    if (std::fabs(r->scale - 1) > kEpsilon)
        dictionary_appendfloat(d, s_syms.scale, r->scale);
    if (r->steps)
        dictionary_appendfloat(d, s_syms.steps, static_cast<double>(r->steps));
    if (r->flags)
        dictionary_appendlong(d, s_syms.flags, r->flags);
    if (!r->active)
        dictionary_appendlong(d, s_syms.active, 0);
    if (r->relative)
        dictionary_appendlong(d, s_syms.relative, r->relative);
    if (r->trigger)
        dictionary_appendlong(d, s_syms.trigger, r->trigger);
    if (r->pickup)
        dictionary_appendlong(d, s_syms.pickup, r->pickup);
    return d;
}

// Puts a record into the table without an undo step. info is taken over whatever the outcome:
// stored on success and freed if the table is not valid. Pass lock as 0 only when the write lock
// is already held.
long parameter_map_docreate_direct_imp(t_object *table, t_parameter_mapinfo *info, long lock)
{
    t_parameter_map *x = as_table(table);
    if (!x) {
        if (info)
            sysmem_freeptr(info);
        return -1;
    }
    if (lock)
        wrlock(x);
    long result = create_locked(x, info);
    if (lock)
        wrunlock(x);
    return result;
}

long parameter_map_docreate_direct(t_object *object, t_dictionary *description)
{
    t_object *table = parameter_map_gettable(object, 0);
    if (!table)
        return -1;
    // The record names the table's top-level patcher, even if the object passed in sits in a
    // nested one.
    t_parameter_mapinfo *r = parameter_mapinfo_fromdictionary(as_table(table)->patcher, nullptr, nullptr, description);
    if (!r)
        return -1;
    return parameter_map_docreate_direct_imp(table, r, 1);
}

// Deletes a mapping without an undo step. info serves as a key: only its type and target are read,
// and it is not freed as such, though a stored record passed in goes away with its entry.
long parameter_map_dodelete_direct_imp(t_object *table, t_parameter_mapinfo *info, long lock)
{
    t_parameter_map *x = as_table(table);
    if (!x || !info)
        return -1;
    t_symbol *srctype = info->srctype, *dstname = info->dstname; // info may be the stored record
    if (lock)
        wrlock(x);
    long result = delete_locked(x, srctype, dstname);
    if (lock)
        wrunlock(x);
    return result;
}

long parameter_map_dodelete_direct(t_object *object, t_dictionary *description)
{
    t_object *table = parameter_map_gettable(object, 0);
    t_symbol *srctype = nullptr, *dstname = nullptr;
    if (!table || !description || dictionary_getsym(description, s_syms.srctype, &srctype) != ERR_NONE ||
        dictionary_getsym(description, s_syms.dstname, &dstname) != ERR_NONE)
        return -1;
    // A record on the stack is enough here, since the deletion reads just these two fields.
    t_parameter_mapinfo key{};
    key.srctype = srctype;
    key.dstname = dstname;
    return parameter_map_dodelete_direct_imp(table, &key, 1);
}

// Overwrites the values of an existing mapping in place, so pointers to the record stay good. The
// mapping is found by the type and target in before; after supplies the values, and its own type,
// target and source do not change the stored ones. Returns -1 if the mapping does not exist.
long parameter_map_doupdate_direct(t_object *object, t_dictionary *before, t_dictionary *after)
{
    t_parameter_map *x = as_table(parameter_map_gettable(object, 0));
    t_symbol *srctype = nullptr, *dstname = nullptr;
    if (!x || !before || dictionary_getsym(before, s_syms.srctype, &srctype) != ERR_NONE ||
        dictionary_getsym(before, s_syms.dstname, &dstname) != ERR_NONE)
        return -1;
    t_parameter_mapinfo *n = parameter_mapinfo_fromdictionary(x->patcher, srctype, dstname, after);
    if (!n)
        return -1;
    // Fetched ahead of the write lock, so the parameter code is not called with the table locked.
    t_parameter_info info{};
    bool have_info = parameter_api_getinfo(x->patcher, dstname, &info) == ERR_NONE;
    wrlock(x);
    t_parameter_mapinfo *r = record_in(subdict(x->mappings, srctype), dstname);
    long result = -1;
    if (r) {
        bool range = std::fabs(n->min - r->min) > kEpsilon || std::fabs(n->zez - r->zez) > kEpsilon;
        r->min = n->min;
        r->zez = n->zez;
        r->scale = n->scale;
        r->steps = n->steps;
        r->flags = n->flags;
        r->active = n->active;
        r->relative = n->relative;
        r->trigger = n->trigger;
        r->pickup = n->pickup;
        // The running state is put back to what a new record starts with, since it belonged to the
        // old settings.
        r->last = 0;
        r->pickup_reset = 1;
        if (range && have_info) {
            // A changed range is held within the parameter's own. For a parameter from 0 to 127, a
            // request of -10 to 200 is stored as 0 to 127, while an inverted 200 to -10 becomes
            // 127 to 0. The two limits are sorted first because std::clamp needs the lower one
            // first.
            double lo = std::min(info.minimum, info.maximum), hi = std::max(info.minimum, info.maximum);
            r->min = std::clamp(r->min, lo, hi);
            r->zez = std::clamp(r->zez, lo, hi);
        }
        result = 0;
    }
    wrunlock(x);
    // This record just carried the new values and was never in the table.
    sysmem_freeptr(n);
    if (!result)
        param_map_signal(x);
    return result;
}

// Despite its name it adds nothing to the table: it checks the names and returns a new record that
// spans the parameter's full range. The caller owns it and passes it to parameter_map_docreate,
// which works from a copy, so it must still be freed afterwards.
t_parameter_mapinfo *parameter_map_create(t_object *table, t_symbol *srctype, t_symbol *srcname, t_symbol *dstname,
                                          long flags)
{
    t_parameter_map *x = as_table(table);
    if (!x || !parameter_map_global_verify_srctype(srctype) || !srcname || !srcname->s_name[0] || !dstname ||
        !dstname->s_name[0] || !parameter_api_verify_paramname(x->patcher, dstname))
        return nullptr;
    t_parameter_info info{};
    if (parameter_api_getinfo(x->patcher, dstname, &info) != ERR_NONE)
        return nullptr;
    auto *r = static_cast<t_parameter_mapinfo *>(sysmem_newptrclear(sizeof(t_parameter_mapinfo)));
    if (!r)
        return nullptr;
    r->patcher = x->patcher;
    r->srctype = srctype;
    r->srcname = srcname;
    r->dstname = dstname;
    r->min = info.minimum;
    r->zez = info.maximum;
    r->scale = 1;
    r->flags = static_cast<int32_t>(flags);
    r->active = 1;
    r->pickup_reset = 1;
    return r;
}

// Creates a mapping through the patcher's controller, so that it becomes an undoable step, and
// replaces an existing mapping of the same type and target. info is neither stored nor freed. On
// the main thread the controller does the work; on other threads the table is changed at once and
// the controller is told later.
long parameter_map_docreate(t_object *table, t_parameter_mapinfo *info)
{
    t_parameter_map *x = as_table(table);
    if (!x || !info || !x->patcher)
        return -1;
    t_object *controller = jpatcher_get_controller(x->patcher);
    t_dictionary *create = parameter_mapinfo_todictionary(info, 1);
    if (!controller || !create) {
        if (create)
            object_free(create);
        return -1;
    }
    // The mapping to be replaced is written out under the read lock, because its record is freed
    // by the replacement while undo still needs its values.
    t_dictionary *old = nullptr;
    rdlock(x);
    if (t_parameter_mapinfo *r = record_in(subdict(x->mappings, info->srctype), info->dstname))
        old = parameter_mapinfo_todictionary(r, 1);
    rdunlock(x);
    long result = -1;
    if (systhread_ismainthread()) {
        if (old) {
            // The wrapper joins the deletion and the creation into one undo step; without it,
            // undoing once would leave the target with no mapping.
            interface_jpatchercontroller_wrapper_begin(controller, sym("mapping_create_wrapper"));
            interface_jpatchercontroller_mapping_delete(controller, old, 1);
            result = interface_jpatchercontroller_mapping_create(controller, create, 1);
            interface_jpatchercontroller_wrapper_end(controller, result);
        } else {
            result = interface_jpatchercontroller_mapping_create(controller, create, 1);
        }
        if (old)
            object_free(old);
        object_free(create);
        return result;
    }
    // Off the main thread: applied now, recorded later on the main thread.
    result = parameter_map_docreate_direct_imp(table, param_map_copyinfo(info), 1);
    t_dictionary *transaction = dictionary_new();
    // The transaction owns the nested dictionaries from here on, so freeing it in the deferred
    // function frees create and old too.
    dictionary_appenddictionary(transaction, sym("create"), &create->d_obj);
    if (old)
        dictionary_appenddictionary(transaction, sym("delete"), &old->d_obj);
    t_atom a[2];
    atom_setobj(a, transaction);
    atom_setobj(a + 1, x->patcher);
    defer_low(
        nullptr,
        fn_cast<method>(+[](t_object *, t_symbol *, short, t_atom *av) {
            auto *t = static_cast<t_dictionary *>(atom_getobj(av));
            auto *patcher = static_cast<t_object *>(atom_getobj(av + 1));
            // The patcher may have been closed before the deferred call runs, so it is checked
            // before its controller is asked for.
            t_object *c = object_valid(patcher) ? jpatcher_get_controller(patcher) : nullptr;
            t_dictionary *cr = subdict(t, sym("create"));
            t_dictionary *de = subdict(t, sym("delete"));
            if (c && cr) {
                if (de) {
                    interface_jpatchercontroller_wrapper_begin(c, sym("mapping_create_wrapper"));
                    // The last argument is 0 here but 1 on the main-thread path, because the table
                    // has already been changed by this time.
                    interface_jpatchercontroller_mapping_delete(c, de, 0);
                    interface_jpatchercontroller_mapping_create(c, cr, 0);
                    interface_jpatchercontroller_wrapper_end(c, 0);
                } else {
                    interface_jpatchercontroller_mapping_create(c, cr, 0);
                }
            }
            object_free(t);
        }),
        nullptr, 2, a);
    return result;
}

// Deletes a mapping as an undoable step through the controller. The description is written out
// first, so info may be a stored record that the deletion frees; in that case the caller must not
// use it afterwards.
long parameter_map_delete(t_object *table, t_parameter_mapinfo *info, long signal)
{
    t_parameter_map *x = as_table(table);
    if (!x || !info || !parameter_map_global_verify_srctype(info->srctype))
        return -1;
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    t_dictionary *d = parameter_mapinfo_todictionary(info, 1);
    long result = -1;
    if (controller && d)
        result = interface_jpatchercontroller_mapping_delete(controller, d, 1);
    if (d)
        object_free(d);
    if (signal && result == 0)
        param_map_signal(x);
    return result;
}

// Deletes the mapping of one target in one type. Returns 255 if the target is not mapped there,
// which tells that case apart from -1 for a missing table or a failed deletion.
long parameter_map_deletemap_forsource(t_object *object, t_symbol *srctype, t_symbol *dstname)
{
    t_object *table = parameter_map_gettable(object, 0);
    if (!table)
        return -1;
    // A snapshot taken under the read lock, so that the deletion can run with the lock released
    // and does not depend on the stored record.
    t_parameter_mapinfo copy{};
    t_parameter_map *x = as_table(table);
    rdlock(x);
    t_parameter_mapinfo *r = record_in(subdict(x->mappings, srctype), dstname);
    if (r)
        copy = param_map_snapshot(r);
    rdunlock(x);
    if (!r)
        return 255;
    return parameter_map_delete(table, &copy, 1);
}

// Deletes the mappings in list or, if list is null, the whole content of the table. Either way the
// work is wrapped into one undo step when there is a controller.
long parameter_map_deletemaps(t_object *object, t_object *list)
{
    t_parameter_map *x = as_table(parameter_map_gettable(object, 0));
    if (!x)
        return -1;
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    if (controller)
        interface_jpatchercontroller_wrapper_begin(controller, sym("mapping_delete_wrapper"));
    long result = 0;
    if (list) {
        // Copied in full before the first deletion, as the list may hold stored records and each
        // deletion frees one.
        std::vector<t_parameter_mapinfo> copies;
        linklist_funall(reinterpret_cast<linklist *>(list),
                        fn_cast<method>(+[](t_parameter_mapinfo *r, std::vector<t_parameter_mapinfo> *v) {
                            if (r)
                                v->push_back(*r);
                        }),
                        &copies);
        for (t_parameter_mapinfo &r : copies)
            if (parameter_map_global_verify_srctype(r.srctype))
                parameter_map_delete(&x->ob, &r, 1);
    } else if (!x->mappings) {
        result = -1;
    } else {
        // To clear the table, the controller is given a state with an empty parameter map as a
        // single step, in place of one deletion for each mapping.
        t_dictionary *state = dictionary_new();
        dictionary_appenddictionary(state, s_syms.parameter_map, &dictionary_new()->d_obj);
        if (controller)
            interface_jpatchercontroller_mapping_state(controller, state);
        object_free(state);
        wrlock(x);
        free_mappings(x);
        wrunlock(x);
        clear_cache(x);
        param_map_signal(x);
    }
    if (controller)
        interface_jpatchercontroller_wrapper_end(controller, result);
    return result;
}

// Changes one end of a mapping: the target if which is set, otherwise the source. Both are keys in
// the table, so the mapping is deleted and created anew inside one wrapper. If info was the stored
// record it is gone after this, and result gives the new one.
long parameter_map_updatesrcdst(t_object *object, t_parameter_mapinfo *info, t_symbol *name, long which,
                                t_parameter_mapinfo **result)
{
    t_parameter_map *x = as_table(parameter_map_gettable(object, 0));
    if (!x || !info || !name)
        return -1;
    t_parameter_mapinfo copy = param_map_snapshot(info);
    if (which) {
        if (!parameter_api_verify_paramname(x->patcher, name))
            return -1;
        copy.dstname = name;
    } else {
        t_parameter_map_source *src = param_map_source_of(info->srctype);
        if (!src || !src->setreadablename)
            return -1;
        using fn = t_symbol *(*)(t_object *, t_symbol *);
        // The name given for a source is the readable one, so the type's kind object turns it back
        // into a source name, or returns null if it cannot.
        t_symbol *srcname = fn_cast<fn>(src->setreadablename)(src->kind, name);
        if (!srcname)
            return -1;
        copy.srcname = srcname;
    }
    t_object *controller = jpatcher_get_controller(x->patcher);
    if (!controller)
        return -1;
    interface_jpatchercontroller_wrapper_begin(controller, sym("mapping_update_wrapper"));
    t_parameter_mapinfo old = param_map_snapshot(info);
    long r = parameter_map_delete(&x->ob, &old, 1);
    if (r == 0)
        r = parameter_map_docreate(&x->ob, &copy);
    interface_jpatchercontroller_wrapper_end(controller, r);
    if (r == 0 && result)
        *result = parameter_map_lookup_dst(&x->ob, copy.srctype, copy.dstname);
    return r == 0 ? 0 : -1;
}

// Applies an edit of a mapping's values as an undoable step. before and after must describe the
// same patcher, type, source and target; changing an end is the work of
// parameter_map_updatesrcdst. If the compared values are equal the controller is not called and
// the result is -1.
long parameter_map_updatemap(t_object *object, t_parameter_mapinfo *before, t_parameter_mapinfo *after)
{
    t_parameter_map *x = as_table(parameter_map_gettable(object, 0));
    if (!x || !before || !after || before->patcher != after->patcher || before->srctype != after->srctype ||
        before->srcname != after->srcname || before->dstname != after->dstname)
        return -1;
    rdlock(x);
    bool same = std::fabs(before->min - after->min) <= kEpsilon && std::fabs(before->zez - after->zez) <= kEpsilon &&
                std::fabs(before->scale - after->scale) <= kEpsilon && before->steps == after->steps &&
                before->relative == after->relative && before->trigger == after->trigger &&
                before->pickup == after->pickup;
    t_dictionary *old = parameter_mapinfo_todictionary(before, 1);
    rdunlock(x);
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    t_dictionary *now = same ? nullptr : parameter_mapinfo_todictionary(after, 1);
    long result = -1;
    if (!same && controller && old && now)
        result = interface_jpatchercontroller_mapping_update(controller, old, now);
    if (old)
        object_free(old);
    if (now)
        object_free(now);
    return result;
}

// Switches a mapping on or off directly in the table, without the controller and so without an
// undo step.
long parameter_map_active(t_object *object, t_parameter_mapinfo *info, long on)
{
    t_parameter_map *x = as_table(parameter_map_gettable(object, 0));
    if (!x || !info || !parameter_api_verify_paramname(x->patcher, info->dstname))
        return -1;
    wrlock(x);
    t_parameter_mapinfo *r = record_in(subdict(x->mappings, info->srctype), info->dstname);
    if (r)
        r->active = on ? 1 : 0;
    // The caller may hold a copy and not the stored record, so the flag is set in both to keep
    // them in step.
    if (r != info)
        info->active = on ? 1 : 0;
    wrunlock(x);
    param_map_signal(x);
    return r ? 0 : -1;
}

// Returns the stored record itself. The lock covers the lookup but not the later use, so the
// pointer is good until the mapping is deleted or replaced; code that needs it longer should take
// a copy.
t_parameter_mapinfo *parameter_map_lookup_dst(t_object *table, t_symbol *srctype, t_symbol *dstname)
{
    t_parameter_map *x = as_table(table);
    if (!x)
        return nullptr;
    rdlock(x);
    t_parameter_mapinfo *r = record_in(subdict(x->mappings, srctype), dstname);
    rdunlock(x);
    return r;
}

long parameter_map_ismapped(t_object *object, t_symbol *srctype, t_symbol *dstname)
{
    return parameter_map_lookup_dst(parameter_map_gettable(object, 0), srctype, dstname) ? 1 : 0;
}

// Tells whether the table is in mapping mode. If srctype is given it is written in each case, even
// when there is no table, so the caller need not set it beforehand.
long parameter_map_ismapping(t_object *object, t_symbol **srctype)
{
    t_parameter_map *x = as_table(parameter_map_gettable(object, 0));
    if (srctype)
        *srctype = x && x->mode && x->modetype ? x->modetype : gensym("");
    return x && x->mode ? 1 : 0;
}

long parameter_map_mapcount_forsource(t_object *object, t_symbol *srctype)
{
    t_parameter_map *x = as_table(parameter_map_gettable(object, 0));
    if (!x)
        return 0;
    rdlock(x);
    t_dictionary *d = subdict(x->mappings, srctype);
    // The type's dictionary also holds the index by source under its own key, which is not a
    // mapping. With three mapped targets it has four entries, and the result is 3.
    long n = d ? static_cast<long>(dictionary_getentrycount(d)) - (dictionary_hasentry(d, s_syms.sources) ? 1 : 0)
               : 0;
    rdunlock(x);
    return n;
}

}

// Helpers of the other mapping files, over the table's private parts.
t_parameter_map *param_map_table(t_object *table)
{
    return as_table(table);
}

t_dictionary *param_map_subdict(t_dictionary *d, t_symbol *key)
{
    return subdict(d, key);
}

// Empties the table under the caller's write lock. Mappings of registered types go one by one
// through delete_locked, as that also stops observing their parameters; free_mappings then removes
// what is left.
void param_map_clear_locked(t_parameter_map *x)
{
    t_symbol *types[32];
    long n = param_map_source_types(types, 32);
    for (long i = 0; i < n; ++i) {
        // The target names are gathered first, because deleting entries during the walk would
        // change the dictionary being walked and could free it.
        std::vector<t_symbol *> targets;
        param_map_each_record(subdict(x->mappings, types[i]),
                              [&](t_parameter_mapinfo *r) { targets.push_back(r->dstname); });
        for (t_symbol *t : targets)
            delete_locked(x, types[i], t);
    }
    free_mappings(x);
    clear_cache(x);
}

long param_map_create_locked(t_parameter_map *x, t_parameter_mapinfo *r)
{
    return create_locked(x, r);
}

// Gives other mapping code the object that the tables observe for source events, or null before
// start-up.
t_object *param_map_global_object()
{
    return s_global ? &s_global->ob : nullptr;
}
