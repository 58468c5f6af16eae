// hashtab_lookup read inline, for the kernel's hottest lookups: classes by
// name and extension keys. Same search, same answer, no calls around it.
#pragma once

#include "core/containers/hashtab.h"

// Whether the table holds key; *value is its value, or null.
inline bool table_read(hashtab *t, t_symbol *key, void **value)
{
    t_atom_long slot;
    hashtab_entry *e = hashtab_find_slot(t, key, &slot);
    *value = e ? e->he_value : nullptr;
    return e != nullptr;
}
