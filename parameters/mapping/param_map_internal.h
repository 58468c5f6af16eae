// What the mapping files share: the table's layout, the source record and
// the helpers the model, the events and the saved forms all use.
#pragma once

#include "zov/hashtab.h"
#include "zov/parameter_map.h"
#include "zov/qelem.h"
#include "zov/systhread.h"

#include <atomic>
#include <mutex>

struct t_parameter_map_source {
    t_object ob;
    t_object *kind;
    t_symbol *srctype;
    method getreadablename;
    method setreadablename;
    method custommap;
    method isequal;
    int32_t flags;
    double red, green, blue;
};

struct t_parameter_map {
    t_object ob;
    t_object *patcher;
    t_dictionary *mappings;
    t_systhread_rwlock lock;
    t_qelem *refresh;
    long mode;
    t_symbol *modetype;
    hashtab *feedback; // long name -> feedback record
    t_symbol *cache_type;
    t_symbol *cache_name;
    t_dictionary *cache_dict;
    // Events on two threads may both refresh the cache under the read lock.
    std::mutex *cache_mutex;
    // Whether the patcher runs inside the patcher-hosting audio object:
    // -1 until an event first needs it.
    long in_zovtilde;
    t_object *observed_hub; // while a mapping names a parameter not yet there
};

// Interned keys.
struct param_map_symbols {
    t_symbol *sources, *srctype, *srcname, *dstname, *min, *zez, *scale, *steps, *flags, *active, *relative,
        *trigger, *toggle, *pickup, *parameter_map, *midi, *key, *table_key, *window_key, *event;
};
const param_map_symbols &pm_sym();

constexpr double kEpsilon = 2.220446049250313e-16;

// The pickup state of a record is written by events under the read lock,
// so it is read and written atomically; the rest changes under the write
// lock only.
inline double pickup_last(const t_parameter_mapinfo *r)
{
    return std::atomic_ref<double>(const_cast<double &>(r->last)).load(std::memory_order_relaxed);
}
inline bool pickup_resetting(const t_parameter_mapinfo *r)
{
    return std::atomic_ref<char>(const_cast<char &>(r->pickup_reset)).load(std::memory_order_relaxed) != 0;
}
inline void pickup_store(t_parameter_mapinfo *r, double last, bool reset)
{
    std::atomic_ref<double>(r->last).store(last, std::memory_order_relaxed);
    std::atomic_ref<char>(r->pickup_reset).store(reset ? 1 : 0, std::memory_order_relaxed);
}
// A copy of a record that events may be driving.
inline t_parameter_mapinfo param_map_snapshot(const t_parameter_mapinfo *r)
{
    t_parameter_mapinfo c;
    c.patcher = r->patcher;
    c.srctype = r->srctype;
    c.srcname = r->srcname;
    c.dstname = r->dstname;
    c.min = r->min;
    c.zez = r->zez;
    c.scale = r->scale;
    c.steps = r->steps;
    c.flags = r->flags;
    c.active = r->active;
    c.relative = r->relative;
    c.trigger = r->trigger;
    c.pickup = r->pickup;
    c.last = pickup_last(r);
    c.pickup_reset = pickup_resetting(r) ? 1 : 0;
    return c;
}

// The source record of a registered type, or null.
t_parameter_map_source *param_map_source_of(t_symbol *srctype);
// Each registered source type, in registration order.
long param_map_source_types(t_symbol **out, long max);
// Records of a source type's dictionary D (in order, "##sources##"
// skipped), read under the caller's lock.
template <class F> void param_map_each_record(t_dictionary *d, F &&fn);
// The table's patcher-level owner: the top-level patcher of x.
t_object *param_map_toppatcher(t_object *x);
// A copy of a record (sysmem).
t_parameter_mapinfo *param_map_copyinfo(const t_parameter_mapinfo *info);
// Sets the refresh element.
void param_map_signal(t_parameter_map *x);
// Every view of every patcher of the hierarchy: fn(view).
void param_map_each_view(t_object *toppatcher, void (*fn)(t_object *view, void *arg), void *arg);
// Calls fn for every table in the list of all tables, holding the list's
// mutex (recursive: fn may free a table on this thread).
void param_map_each_table_imp(void (*fn)(t_object *table, void *arg), void *arg);
template <class F> void param_map_each_table(F &&fn)
{
    param_map_each_table_imp([](t_object *t, void *a) { (*static_cast<F *>(a))(t); }, &fn);
}

// Names and the special-key tables.
void param_map_names_init();
// Event classes and the feedback record class.
void param_map_event_initclass();
// The box "mappings" and the window glue.
void param_map_box_initclass();
// Frees the table's feedback records (stopping their timers).
void param_map_feedback_free_all(t_parameter_map *x);
// The key entry: "key" (down) or "keyup" from the event notifier.
void param_map_key_event(bool down, const struct _zov_keyevent *event);

// Over the table's private parts (param_map_table.cpp).
t_parameter_map *param_map_table(t_object *table);
t_dictionary *param_map_subdict(t_dictionary *d, t_symbol *key);
// Deletes every mapping; the write lock is the caller's.
void param_map_clear_locked(t_parameter_map *x);
// Adds a record the table then owns; the write lock is the caller's.
long param_map_create_locked(t_parameter_map *x, t_parameter_mapinfo *r);
t_object *param_map_global_object();

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dictionary.h"

template <class F> void param_map_each_record(t_dictionary *d, F &&fn)
{
    if (!d)
        return;
    // dictionary_funall walks the entries in order without allocating.
    auto thunk = +[](t_dictionary_entry *e, void *arg) {
        if (dictionary_entry_getkey(e) == pm_sym().sources)
            return;
        t_atom a;
        dictionary_entry_getvalue(e, &a);
        if (a.a_type == ATOM_OBJECT && a.a_w.w_obj)
            (*static_cast<F *>(arg))(static_cast<t_parameter_mapinfo *>(a.a_w.w_obj));
    };
    dictionary_funall(d, fn_cast<method>(thunk), &fn);
}
