// Named bindings (class "through"): an object bound to a symbol that relays
// every message it is given to the receivers attached to it, with one peer
// binding per scheduler that has receivers. A message sent from one
// scheduler's thread to receivers of another unchained scheduler is handed
// over through the peer's clock, so receivers run on their own scheduler.
#pragma once

#include "zov/clock.h"
#include "zov/linklist.h"
#include "zov/systhread.h"
#include "zov/types.h"

#include <vector>

struct through_sendit_data;

// The binding record. send, receive and value hold references to the main
// binding of a name; value keeps the name's shared value here.
struct t_through {
    t_object ob;
    void *out;              // receivers' outlets are attached to it
    t_symbol *name;
    int32_t refcount;       // atomic, full barriers
    t_atom *value;          // the shared value, owned; null when count is 0
    t_atom_long valuecount;
    t_systhread_rwlock valuelock; // guards value and valuecount; main binding only
    t_object *scheduler;    // null for the main binding; a peer's scheduler
    t_critical pendinglock; // guards pending
    std::vector<through_sendit_data *> *pending; // records in order, taken by the clock
    t_clock *clock;         // dispatches pending on the binding's scheduler
    t_systhread_rwlock peerlock; // made with the first peer
    t_linklist *peers;      // peer bindings: references only, no locking of its own
    t_through *main;        // a peer's main binding; null for the main binding
    int32_t prunepending;   // atomic: a peer lost its last receiver during a send
};

// Called once when the last dispatch of a sent message is done.
typedef void (*through_completion)(void *arg);

extern "C" {

ZOV_API void through_initclass(void);

// The main binding of the name with one more reference, made and bound when
// the symbol has none. Null, with "%s: already exists" posted, when the
// symbol is bound to an object of another class.
ZOV_API t_through *through_new(t_symbol *name);
// Drops one reference; the last frees the binding.
ZOV_API void through_detach(t_through *x);
// Attaches a receiver's outlet: with a scheduler, to the peer of that
// scheduler (made when missing). 0, or -1 when a new peer could not be
// added because a send holds the peer list (nothing changed).
ZOV_API long through_add(t_through *x, t_object *scheduler, void *outlet);
ZOV_API void through_rm(t_through *x, t_object *scheduler, void *outlet);

// Sends one message to every receiver. scheduler: the sender's (or null);
// sender: told through its "handlesend" method (or null); flags bit 0: never
// hand over to another scheduler.
ZOV_API void through_scheduler_sendit(t_through *x, t_object *scheduler, t_object *sender, long flags,
                                      t_symbol *s, long ac, t_atom *av);
ZOV_API void through_scheduler_sendit_extended(t_through *x, t_object *scheduler, t_object *sender, long flags,
                                               t_symbol *s, long ac, t_atom *av, through_completion done,
                                               void *done_arg);

}

// The names that have a main binding (the class extra "instancetab").
struct hashtab *through_instancetab();

// The patcher of an object being made (while its constructor runs the
// object has none yet, so the patcher being built stands in), and the
// scheduler it runs on: what its receivers attach with.
t_object *through_patcher_of_new(t_object *x);
t_object *through_scheduler_of_new(t_object *x);

// Calls fn with the outlet the receivers on the scheduler are attached to:
// its peer's (looked up under the peer lock for reading), else the main
// binding's own. The binding and the peer are held during the call.
void through_with_outlet(t_through *x, t_object *scheduler, void (*fn)(void *outlet, void *arg), void *arg);
