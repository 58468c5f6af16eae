// Outlets: the record, its class, connections and their checks, monitors,
// the cache of the last message sent, and the kernel-side queries.
//
// Locking: connections change only inside outlet_add and outlet_rm, under
// the critical mutex of the owner's scheduler, which the scheduler also
// holds around every callback it runs. Sends walk the connections without
// a lock; code that sends from a thread of its own (outside any scheduler
// callback) must not race with connection changes.
#pragma once

#include "core/object/instances/direct_alias.h"
#include "zov/obex.h"
#include "zov/outlet.h"

#include <atomic>

// Flags of an outlet.
enum : unsigned char {
    OUTLET_FLAG_DISABLED = 0x10,  // nothing is sent
    OUTLET_FLAG_TRUNCATED = 0x20, // the cached message was cut to 10 atoms
    OUTLET_FLAG_EXACT = 0x40      // connections need an exact selector match
};

// At most this many atoms are cached.
constexpr long kOutletCacheMax = 10;

// An outlet: an object of the compact class "outlet".
struct _outlet {
    messlist *o_messlist;
    t_ptr_uint o_magic;
    t_dll *o_connections;      // sends go head first
    t_object *o_owner;
    t_symbol *o_type;          // the one selector sent, null for any
    void *o_chainedinlet;      // the inlet that forwards into this outlet
    _outlet *o_next;           // the next outlet to the right
    t_symbol *o_cachesym;
    t_atom o_cacheatom;        // the argument when exactly one was cached
    t_atom_long o_cachecount;
    t_atom *o_cacheatoms;      // 2 to 10 cached atoms, else null
    t_object *o_cachelistener; // a patch cord probing this outlet, or null
    t_atom_long o_cacheserial;
    unsigned char o_flags;
    const t_ptr_uint *o_ownerclassflags; // the owner's class flags, read by every send
};
typedef _outlet t_outlet;

extern "C" {

// The class "outlet", null until the first outlet is made.
extern ZOV_API t_class *s_outlet_class;

// The switch behind the preference "eventprobing": sends fill the cache.
extern ZOV_API std::atomic<long> g_outlet_cache;
extern ZOV_DIRECT std::atomic<long> g_outlet_cache_direct;

// The outlet record behind x when x is a valid outlet, else null.
ZOV_API t_outlet *outlet_cast(void *x);

ZOV_API void *c_outlet_new(void *owner, t_symbol *type);

// The target of the first connection, or null.
ZOV_API void *outlet_get(void *x);
// The 0-based position of the first connection to target, or -1.
ZOV_API long outlet_getorder(void *x, void *target);
// 1 when a connection leads to the object itself or to one of its inlets.
ZOV_API long outlet_connected(void *x, void *object);
ZOV_API long outlet_hasmultipleconnections(void *x);
ZOV_API void outlet_setexact(void *x, long flag);
ZOV_API long outlet_getexact(void *x);

// Puts the connections in the order of targets (any not named follow in
// their old order), under the owner's scheduler's critical mutex.
ZOV_API void outlet_reorder(void *x, void *const *targets, long count);

// Sets the one selector the outlet sends (null for any); each connection's
// stored method is found again for it, under the owner's scheduler's
// critical mutex.
ZOV_API void outlet_settype(void *x, t_symbol *type);

// 0 when the connection is allowed, 1 when not; verbose posts the reason.
ZOV_API long outlet_docheck(void *x, void *target, long verbose);
// The upstream walk of outlet_notify from an outlet with a chained inlet.
ZOV_API void checkchain(void *x);

// Records a message being sent (count atoms, at most 10 kept).
ZOV_API void outlet_cache(void *x, t_symbol *s, long ac, const t_atom *av);
// Copies the cached message out. With *ac > 0 and *av given, at most *ac
// atoms go into the caller's array; otherwise a new array is allocated
// (null for none), which the caller frees with sysmem_freeptr. Returns
// OUTLET_FLAG_TRUNCATED when the message was cut, else 0.
ZOV_API long outlet_cache_getdata(void *x, t_symbol **s, long *ac, t_atom **av, t_atom_long *serial);
ZOV_API void outlet_cache_clear(void *x);

// The class's free function.
ZOV_API void outlet_free(void *x);

}
