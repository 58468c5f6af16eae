// The touch-remote server's tables: what is mirrored and under which uids,
// the client data, the boxes behind hosted objects, the button states and
// the order lists. One set per process, made at the server's start-up.
#pragma once

#include "ap_rules.h"
#include "halyx_order.h"
#include "zov/object.h"

#include <atomic>
#include <mutex>
#include <set>
#include <algorithm>
#include <unordered_map>
#include <vector>

struct halyx_object_entry {
    int64_t uid = 0; // above 0 once added
    std::unordered_map<t_symbol *, int64_t> params; // attribute name to parameter uid
};

struct halyx_tables {
    HLXState *state = nullptr; // the endpoint's shared tree
    t_object *listener = nullptr; // the server object, attached to what is mirrored
    ap_profiles profiles;
    std::unordered_map<t_symbol *, halyx_object_entry> objects;
    std::set<t_symbol *> supported;
    std::unordered_map<t_symbol *, std::vector<t_symbol *>> watched; // in the order asked for
    std::unordered_map<t_symbol *, halyx_order *> orders; // by patcher name, owned
    std::unordered_map<t_symbol *, t_symbol *> text_cache;
    std::unordered_map<t_symbol *, t_object *> box_map; // not owned
    std::unordered_map<t_symbol *, long> button_states;
    std::unordered_map<t_object *, long> patcher_counts;
    std::vector<int64_t> connections;
    std::vector<t_object *> pending_boxes; // made in a mirrored patcher, added at the next flush
    // By patcher name: the attributes changed on the patcher since its view
    // began a transaction.
    std::unordered_map<t_symbol *, std::vector<t_symbol *>> transactions;
    // Receivers of motion data: changed on the main thread, read by the relay
    // on protocol threads under this lock.
    std::mutex motion_lock;
    std::vector<t_object *> motion;
    long session_count = 0;
    std::atomic<t_symbol *> adname{nullptr}; // the advertised name, read by the tree's getters
    // Reads and clears a frame's focus request without a notification; set by the frame class.
    long (*take_focus)(t_object *frame) = nullptr;

    // Client data is read by setters on protocol threads while the main
    // thread changes it: this lock guards it.
    std::mutex client_lock;
    std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, t_symbol *>> client_data;
};

// Makes the process's tables (once) and answers them.
halyx_tables *halyx_tables_create();
// The process's tables, or null before the server's start-up.
halyx_tables *halyx_tables_get();
void halyx_tables_free();

// The name `x` is registered under, registering it in "box" under a fresh
// name when it has none.
t_symbol *halyx_object_name(t_object *x);
// The name `x` is registered under, or null.
t_symbol *halyx_object_findname(t_object *x);

// The patcher that holds `x`: its "#P" entry, else, for a box, the box's patcher.
t_object *halyx_patcher_of(t_object *x);

// The server listens to `x` by its registered name (none without a server object).
void halyx_listen_to(halyx_tables *t, t_object *x);
void halyx_stop_listening(halyx_tables *t, t_object *x);

t_object *halyx_get_object_jbox(t_object *x);
long halyx_get_button_state(t_object *x);
void halyx_set_button_state(t_object *x, long state);
// The client's value for `key` (the uid printed with "%lld"), or null.
t_symbol *halyx_get_client_data(long long uid, t_symbol *key);
void halyx_set_client_data(long long uid, t_symbol *key, t_symbol *value);

// The object whose change a client is applying on the calling thread, or null.
void halyx_set_ignore_updates(t_object *x);
t_object *halyx_get_ignore_updates();
