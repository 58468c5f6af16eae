// Hash tables.
#pragma once

#include "core/containers/linklist.h"
#include "core/object/obex.h"
#include "core/object/object.h"
#include "zov/class.h"
#include "zov/hashtab.h"

#include <atomic>
#include <cstdint>

// The classes "hashtab" and "hashtab_entry" made by hashtab_initclass (null
// before), for the kernel start-up that registers them once the name
// spaces exist.
t_class *hashtab_getclass();
t_class *hashtab_entry_getclass();

// The test of hashtab_findfirst: rec is a hashtab_findfirst_rec, and its
// function is called with the entry's value.
struct hashtab_findfirst_rec {
    method fn;
    void *arg;
};
extern "C" ZOV_API long hashtab_cmpfn(hashtab_entry *e, hashtab_findfirst_rec *rec);

// A table whose holder's own lock covers every use of it: its slot lists
// make no locks (linklist_new_guarded). The mark is kept in the flags but
// never shown by hashtab_getflags nor cleared by hashtab_flags.
hashtab *hashtab_new_guarded(long slotcount);

// Whether a change can be announced to anyone: only a table with an
// extension record has clients, autostimulation or a box to tell. Every
// store asks, so it is a few loads from the header and the class.
inline bool hashtab_observed(hashtab *x)
{
    t_class *c = object_class_of(x);
    return !c || obex_table_of_class(&x->h_ob, c);
}

// The index of key's slot, and the list a slot holds (null until its first
// store).
inline t_atom_long hashtab_slot_of(const hashtab *x, const symbol *key)
{
    if (!key)
        return 0;
    return static_cast<t_atom_long>(reinterpret_cast<uintptr_t>(key) % static_cast<uintptr_t>(x->h_slotcount));
}

inline linklist *hashtab_slot_list(hashtab *x, t_atom_long i)
{
    return std::atomic_ref<linklist *>(x->h_slots[i]).load(std::memory_order_acquire);
}

// The key's first entry, or null, and the index of its slot, which
// hashtab_append_at takes while the table is not changed meanwhile. Inline:
// every dictionary read and store starts here.
inline hashtab_entry *hashtab_find_slot(hashtab *x, symbol *key, t_atom_long *slot)
{
    *slot = -1;
    if (!x || !x->h_slots)
        return nullptr;
    *slot = hashtab_slot_of(x, key);
    linklist *ll = hashtab_slot_list(x, *slot);
    if (!ll)
        return nullptr;
    hashtab_entry *e = nullptr;
    if (linklist_unlocked(ll))
        linklist_find_hashkey(ll, &e, key);
    else
        linklist_findfirst_hashkey(ll, &e, key);
    return e;
}
// As hashtab_storeflags(x, key, value, HASHTAB_STORE_APPEND), into the slot
// that hashtab_find_slot gave for key.
t_zov_err hashtab_append_at(hashtab *x, t_atom_long slot, symbol *key, void *value);
