// Hash tables.
#pragma once

#include "core/object/obex.h"
#include "core/object/object.h"
#include "zov/class.h"
#include "zov/hashtab.h"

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

// The key's first entry, or null, and the index of its slot, which
// hashtab_append_at takes while the table is not changed meanwhile.
hashtab_entry *hashtab_find_slot(hashtab *x, symbol *key, t_atom_long *slot);
// As hashtab_storeflags(x, key, value, HASHTAB_STORE_APPEND), into the slot
// that hashtab_find_slot gave for key.
t_zov_err hashtab_append_at(hashtab *x, t_atom_long slot, symbol *key, void *value);
