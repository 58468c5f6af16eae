// Hash tables.
#pragma once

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
