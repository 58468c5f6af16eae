// Linked lists.
#pragma once

#include "core/containers/blocks.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstdint>

// The class "linklist" made by linklist_initclass (null before), for the
// kernel start-up that registers it once the name spaces exist.
t_class *linklist_getclass();

namespace zov_linklist {

// The class "linklist" (linklist_getclass).
extern t_class *list_class;

// A new list with every field but the lock set once (the class leaves
// instances uncleared), and no lock.
[[gnu::always_inline]] inline linklist *list_alloc(long locktype, long readonly)
{
    linklist *x = static_cast<linklist *>(object_alloc(list_class));
    if (!x)
        return nullptr;
    x->l_count = 0;
    x->l_head = nullptr;
    x->l_tail = nullptr;
    x->l_readonly = readonly;
    x->l_lock = nullptr;
    x->l_cache = nullptr;
    x->l_flags = 0;
    x->l_walkelem = nullptr;
    x->l_walkdepth = 0;
    x->l_pending = 0;
    x->l_locktype = locktype;
    return x;
}

}

// A list in the mutex kind whose holder's own lock covers every use of it
// (a dictionary's ordered list, the slots of its table): it makes no lock,
// whatever its readonly flag says, until linklist_readonly asks for one.
// Inline: a dictionary makes one for each key's slot.
inline linklist *linklist_new_guarded(long readonly)
{
    return zov_linklist::list_alloc(LINKLIST_LOCK_MUTEX, readonly);
}
// Sets the readonly flag of such a list without making its lock.
void linklist_readonly_guarded(linklist *x, long readonly);

// linklist_chuckobject and linklist_deleteobject for a list that holds each
// item once (a dictionary's ordered entries): the search starts at the
// tail, where the newest items lie.
long linklist_chuckobject_unique(linklist *x, void *item);
long linklist_deleteobject_unique(linklist *x, void *item);

// Whether the list is used without its lock: read-only, or made without one.
inline bool linklist_unlocked(const linklist *x)
{
    return !x->l_lock || (x->l_locktype == LINKLIST_LOCK_MUTEX && x->l_readonly);
}

// The element count, marked elements included, as linklist_getsize gives it
// (read without the lock).
inline t_atom_long linklist_count(linklist *x)
{
    return std::atomic_ref<t_atom_long>(x->l_count).load(std::memory_order_relaxed);
}

// The number of walks running on the list, as linklist_isiterating gives it.
inline int32_t linklist_walkdepth(linklist *x)
{
    return std::atomic_ref<int32_t>(x->l_walkdepth).load();
}

// The index of the first hash-table entry of key in the list and the entry,
// or -1; the list is unlocked or the caller holds its lock.
inline t_atom_long linklist_find_hashkey(const linklist *x, hashtab_entry **found, const symbol *key)
{
    t_atom_long i = 0;
    for (linklistelem *e = x->l_head; e; e = e->le_next, ++i) {
        auto *entry = static_cast<hashtab_entry *>(e->le_item);
        if (entry && entry->he_key == key) {
            if (found)
                *found = entry;
            return i;
        }
    }
    return -1;
}

// The element holding the first hash-table entry of key, or null; the list
// is one that linklist_unlocked says needs no lock.
inline linklistelem *linklist_find_hashkey_elem(const linklist *x, const symbol *key)
{
    for (linklistelem *e = x->l_head; e; e = e->le_next) {
        auto *entry = static_cast<hashtab_entry *>(e->le_item);
        if (entry && entry->he_key == key)
            return e;
    }
    return nullptr;
}

// linklist_deleteindex for the element itself, in a list that
// linklist_unlocked says needs no lock: the removal is deferred while a
// walk may step onto it, and the item is freed as the list's flags say.
void linklist_deleteelem_unlocked(linklist *x, linklistelem *e);

// linklist_findfirst_hashkey for a list that linklist_unlocked says is
// locked, found's target already null: a table's search of a slot.
t_atom_long linklist_find_hashkey_locked(linklist *x, hashtab_entry **found, symbol *key);

// A new element for item linked at the tail, each field written once, or
// null when no memory is left; the caller holds the writer side (or the
// list has no lock) and counts it.
[[gnu::always_inline]] inline linklistelem *linklist_link_new(linklist *x, void *item)
{
    // Every item stored takes one: the block comes in line.
    auto *e = static_cast<linklistelem *>(block_new(sizeof(linklistelem)));
    if (!e) [[unlikely]]
        return nullptr;
    linklistelem *tail = x->l_tail;
    e->le_item = item;
    e->le_next = nullptr;
    e->le_prev = tail;
    e->le_flags = 0;
    e->le_removed = 0;
    if (tail)
        tail->le_next = e;
    else
        x->l_head = e;
    x->l_tail = e;
    return e;
}

// linklist_append for a list no other thread can reach yet (its maker's,
// not yet published) or one without a lock: its lock need not be taken.
inline t_atom_long linklist_append_unshared(linklist *x, void *item)
{
    if (!linklist_link_new(x, item))
        return -1;
    t_atom_long n = linklist_count(x) + 1;
    std::atomic_ref<t_atom_long>(x->l_count).store(n, std::memory_order_relaxed);
    return n;
}

// linklist_append, inline for the inner lists of containers, which have no
// lock of their own: one call fewer for every item stored.
inline t_atom_long linklist_append_inner(linklist *x, void *item)
{
    if (x->l_lock) [[unlikely]]
        return linklist_append(x, item);
    return linklist_append_unshared(x, item);
}

// For a container that moves elements between lists it guards itself: the
// whole chain, detached (the list is left empty), or null when it is empty,
// a walk runs on it or marked elements wait for a sweep.
linklistelem *linklist_takechain(linklist *x);
// Links an element taken with linklist_takechain at the tail, as it is.
void linklist_appendelem(linklist *x, linklistelem *e);
