// The parameter hub ("param_hub", "nobox") of a hub-holder patcher: the
// tree's name tables, the gathered and indexed records, the tick sets of
// host values. What the rest of the parameter system asks of it.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/qelem.h"
#include "zov/linklist.h"
#include "zov/systhread.h"
#include "zov/types.h"

#include <cstdint>
#include <vector>

struct t_param_object;
class param_hub_listing;

// One gathering result.
struct t_param_hub_data {
    t_linklist *records;           // sorted by order, then long name
    t_param_object **index_table;  // a record's position is its host index
    t_atom_long count;             // -1: not gathered
    t_object **remotes;
    t_atom_long remote_count;
    t_object **modulators;
    t_atom_long modulator_count;
    t_hashtab *file_table;
    t_linklist *file_list;
    t_atom_long file_count;
    char attached;
    char *counted; // per position of records: counted by its gather
    param_hub_listing *listed; // the records of records, by identity and by long name
};

struct t_param_tick_slot {
    t_param_object *record; // null: free
    long report;
};

struct t_param_tick_set {
    long tick_count;
    long tick_capacity;
    t_param_tick_slot *tick_slots;
};

struct t_param_hub {
    t_object ob;
    void *obex;
    t_object *patcher;
    t_object *window;
    t_param_hub_data data_a, data_b;
    t_param_hub_data *current;
    t_object *plug_interface;
    t_object *plug_device;
    t_hashtab *pending;
    t_hashtab *applying;
    t_dictionary *saved_parameters;
    t_param_object *focused;
    char in_setblob;
    char setblob_bracket;
    uint32_t device_state;
    char holder_freed;
    t_param_tick_set *tick_a, *tick_b, *tick_current;
    t_systhread_mutex tick_mutex; // recursive
    t_qelem *blob_changed_qelem;
    t_qelem *value_changed_qelem;
    char value_changed_visible;
    t_object *banks_window;
    t_linklist *banks;          // of t_param_bank_info, made on first use
    t_dictionary *banks_state;  // the last "parameterbanks_state" answer
    t_hashtab *deletions;
    char floatprecision;
    t_param_object *replacing; // while a record enters: what the table held under its name
    char *blob_out;
    long blob_out_size;
    char *restore_blob;
    long restore_blob_size;
    char restored_once;
    int32_t restore_again;
    long restore_absorbed; // begins that restore_again took while a restore was open
    char **enum_names;
    char **enum_icons;
    // What records listen to for the hub's end: the hub's own clients hear
    // every value change, which no record needs.
    t_object *life;
};

void param_hub_init();
bool param_hub_is(const void *x);
// The object whose "free" tells a record that its hub goes.
t_object *param_hub_life(t_object *hub);

// The name "__parameter_%p" of the holder's tables (the empty symbol for
// null), and the tables themselves (null when missing).
t_symbol *param_object_patcher_to_hashtab_name(t_object *holder);
t_hashtab *param_hub_name_table_for(t_symbol *table_name);
t_hashtab *param_hub_reverse_table_for(t_symbol *table_name);
t_symbol *param_hub_namespace();

// While a restore collects or applies values.
bool param_hub_is_applying(t_object *hub);
// A going record leaves the tick sets and every gathered list.
void param_hub_forget_record(t_object *hub, t_param_object *x);
// A going record leaves both name tables, its name only when it maps to it.
void param_hub_leave_tables(t_param_object *x);
bool param_hub_loader_in_low_priority_phase();

void param_hub_update_values_for_param(t_object *hub, t_param_object *x);
void param_hub_create_param_automation(t_param_hub *x, t_param_object *record);
// kind 0 the host (state 0x901), 1 the patcher (0x900).
void param_hub_set_automation_value_imp(t_param_hub *x, t_param_object *record, double value, double time,
                                        double ramp, double further, long kind);
void param_hub_queue(t_param_hub *x, t_param_object *record);

// Gathering and swapping (flag 1 for a structural update).
void param_hub_gather(t_param_hub *x, long flag);
void param_hub_swap_data(t_param_hub *x);
void param_hub_gatherandswap(t_param_hub *x);
void param_hub_prunename(t_param_hub *x, t_symbol *name);
void param_hub_delete_hash(t_param_hub *x);
void param_hub_sort_current(t_param_hub *x);
void param_hub_data_free(t_param_hub *x, t_param_hub_data *d, bool detach);
void param_hub_entry_new(t_param_hub *x, t_symbol *name);
void param_hub_entry_free(t_param_hub *x, t_symbol *name);
void param_hub_tick_sets_free(t_param_hub *x);
void param_hub_substitute_curdata(t_param_hub *x, t_param_object *old_record, t_param_object *new_record);
long param_hub_param_sort_byorder(void *a, void *b);
// The record at a host index of the current data, or null.
t_param_object *param_hub_record_at(t_param_hub *x, long index);
// The first record of the current list of that long name, any or (unbogus)
// the first not bogus; null without current data.
t_param_object *param_hub_first_named(t_param_hub *x, t_symbol *name, bool unbogus);
// A record's long name was written: the lists find it under the new one.
void param_hub_renamed(t_param_object *r);
// The records of a list, in order.
std::vector<t_param_object *> param_hub_records(t_linklist *list);
// Room for one more entry under key: a table whose slot lists grow long is
// given more slots (it is made of the default size, for any count of records).
void param_hub_table_room(t_hashtab *table, t_symbol *key);
void param_hub_host_methods(t_class *c);
void param_hub_query_methods(t_class *c);
void param_hub_device_methods(t_class *c);
void param_hub_restore_methods(t_class *c);
void param_hub_value_methods(t_class *c);
void param_hub_save_methods(t_class *c);

// Restores (main thread).
void param_hub_beginrestore(t_param_hub *x);
void param_hub_endrestore(t_param_hub *x);
// pending exists: a restore collects. Read and changed under tick_mutex.
bool param_hub_collecting(t_param_hub *x);
// Stores atoms under a long name in pending when a restore collects;
// false (nothing stored) otherwise.
bool param_hub_pending_store(t_param_hub *x, t_symbol *name, long ac, t_atom *av);
// The device is the host program's (P's "getplugdevice").
bool param_hub_in_host(t_param_hub *x);
long param_hub_is_in_zov(t_param_hub *x);
// The data is current and gathered; gathers and swaps first when not.
bool param_hub_ensure_current(t_param_hub *x);
// The blob dictionary (null without entries) and applying one.
t_dictionary *param_hub_getblob_dictionary(t_param_hub *x);
void param_hub_setblob_dictionary(t_param_hub *x, t_dictionary *d);
void param_hub_free_blobs(t_param_hub *x);
void param_hub_free_enum_arrays(t_param_hub *x);
// A record's file path changed: the device hears of it.
void param_hub_fileref_changed(t_param_object *x);
// After a swap with a device: the automation states, from the low-priority queue.
void param_hub_defer_automation_states(t_param_hub *x);

extern "C" {
ZOV_API t_zov_err param_hub_getnamedparameter(t_object *hub, t_symbol *name, t_object **out);
ZOV_API long param_hub_get_param_index(t_object *hub, t_symbol *name);
ZOV_API t_object *param_hub_get_device_hub(t_object *hub);
}
