// Hash tables.
#pragma once

#include "core/containers/linklist.h"
#include "core/object/instances/obex.h"
#include "core/object/instances/object.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/registration.h"

#include <atomic>
#include <cstddef>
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
        linklist_find_hashkey_locked(ll, &e, key);
    return e;
}
// hashtab_chuckkey for a key in the slot that hashtab_find_slot gave, the
// table not changed meanwhile: a dictionary's removal searches once.
t_zov_err hashtab_chuck_at(hashtab *x, t_atom_long slot, symbol *key);
// hashtab_funall for a table no one changes any more (a registered class's
// tables): the slot lists without a lock are read in place, without the
// walk that lets the table change under it; a list with a lock is walked.
void hashtab_funall_frozen(hashtab *x, method fn, void *arg);

namespace zov_hashtab {

// The mark of a table whose holder locks it (hashtab_new_guarded).
constexpr t_atom_long k_guarded = 0x08000000L;

// The classes "hashtab" and "hashtab_entry" (hashtab_getclass,
// hashtab_entry_getclass).
extern t_class *table_class;
extern t_class *entry_class;

// A table keeps, in words after its slot array, a bit for each slot that
// has had a list since it was last emptied, so that a walk or the freeing
// of a table visits its lists and not every slot. A table of up to 64
// slots has one word, which its freeing takes at once.
constexpr t_atom_long k_mapped_slots = 64;

inline t_atom_long map_words(t_atom_long slotcount)
{
    return (slotcount + 63) / 64;
}

inline std::atomic_ref<uint64_t> slot_map(hashtab *x, t_atom_long word = 0)
{
    return std::atomic_ref<uint64_t>(reinterpret_cast<uint64_t *>(x->h_slots + x->h_slotcount)[word]);
}

inline long adjust_slotcount(long n)
{
    if (n <= 0)
        return HASHTAB_DEFAULT_SLOTS;
    return (n % 2 == 0) ? n + 1 : n;
}

// The slot array every table of up to k_shared_words slots and map words
// starts with but a dictionary's: all slots empty, never written. A
// table's own array is made by its first store, so a table that stays
// empty (most extension tables) costs no array.
constexpr t_atom_long k_shared_words = 4096;
extern linklist *shared_slots[k_shared_words];

inline bool slots_shared(const linklist *const *slots)
{
    return slots == shared_slots;
}

// A new table with these flags; every field set once (the class leaves
// instances uncleared).
[[gnu::always_inline]] inline hashtab *table_new(long slotcount, t_atom_long flags)
{
    long n = adjust_slotcount(slotcount);
    auto *x = static_cast<hashtab *>(object_alloc(table_class));
    if (!x)
        return nullptr;
    x->h_slotcount = n;
    x->h_slots = nullptr;
    x->h_readonly = 0;
    x->h_flags = flags;
    x->h_obex = nullptr;
    // A guarded table is a dictionary's, which is stored into at once.
    if (!(flags & k_guarded) && n + map_words(n) <= k_shared_words)
        x->h_slots = shared_slots;
    else if (static_cast<unsigned long>(n) <= PTRDIFF_MAX / sizeof(linklist *))
        x->h_slots = static_cast<linklist **>(
            sysmem_newptrclear((n + map_words(n)) * static_cast<long>(sizeof(linklist *))));
    if (!x->h_slots) {
        freeobject(&x->h_ob);
        return nullptr;
    }
    return x;
}

// The table's own slot array in place of the shared one (a table that is
// not guarded): null when it cannot be made. Two threads that make one at
// once keep the first.
linklist **slots_own(hashtab *x);

// Marks slot i as holding a list, or clears the mark. A guarded table's
// holder locks every use of it: its map needs no atomic change, which
// costs a locked instruction per new list.
[[gnu::always_inline]] inline void slot_setmark(hashtab *x, t_atom_long i, bool held)
{
    auto map = slot_map(x, i >> 6);
    const uint64_t bit = uint64_t(1) << (i & 63);
    if (x->h_flags & k_guarded) {
        const uint64_t bits = map.load(std::memory_order_relaxed);
        map.store(held ? bits | bit : bits & ~bit, std::memory_order_relaxed);
    } else if (held) {
        map.fetch_or(bit, std::memory_order_relaxed);
    } else {
        map.fetch_and(~bit, std::memory_order_relaxed);
    }
}

// The slot's list, made on first use, with the table's own slot array
// first. Two threads that make one at once keep the first: the loser's
// list goes, so no store is lost with it. A guarded table's holder already
// keeps a second thread out.
linklist *slot_make_shared(hashtab *x, t_atom_long i);

[[gnu::always_inline]] inline linklist *slot_make(hashtab *x, t_atom_long i)
{
    if (linklist *ll = hashtab_slot_list(x, i))
        return ll;
    // A guarded table never shares its slots.
    if (!(x->h_flags & k_guarded))
        return slot_make_shared(x, i);
    linklist *ll = linklist_new_guarded(x->h_readonly);
    if (ll) {
        std::atomic_ref<linklist *>(x->h_slots[i]).store(ll, std::memory_order_release);
        slot_setmark(x, i, true);
    }
    return ll;
}

// An entry object with every field set once (the class leaves them
// uncleared).
[[gnu::always_inline]] inline hashtab_entry *entry_make(symbol *key, void *value, t_atom_long flags, hashtab *table)
{
    auto *e = static_cast<hashtab_entry *>(object_alloc(entry_class));
    if (!e) [[unlikely]]
        return nullptr;
    e->he_key = key;
    e->he_value = value;
    e->he_flags = flags;
    e->he_table = table;
    return e;
}

// A new entry of key at the tail of slot list ll; on failure the value
// stays with the caller.
[[gnu::always_inline]] inline t_zov_err append_entry(hashtab *x, linklist *ll, symbol *key, void *value, t_atom_long flags)
{
    hashtab_entry *e = entry_make(key, value, flags, x);
    if (!e)
        return ERR_FAILED;
    if (linklist_append_inner(ll, e) < 0) [[unlikely]] {
        // The value stays with the caller.
        e->he_value = nullptr;
        freeobject(&e->he_ob);
        return ERR_FAILED;
    }
    return ERR_NONE;
}

}

// A table whose holder's own lock covers every use of it: its slot lists
// make no locks (linklist_new_guarded). The mark is kept in the flags but
// never shown by hashtab_getflags nor cleared by hashtab_flags. Inline:
// every dictionary makes one.
inline hashtab *hashtab_new_guarded(long slotcount)
{
    return zov_hashtab::table_new(slotcount, zov_hashtab::k_guarded);
}

// As hashtab_storeflags(x, key, value, HASHTAB_STORE_APPEND), into the slot
// that hashtab_find_slot gave for key. Inline: every new dictionary key
// comes here.
[[gnu::always_inline]] inline t_zov_err hashtab_append_at(hashtab *x, t_atom_long slot, symbol *key, void *value)
{
    using namespace zov_hashtab;
    if (slot < 0)
        return ERR_FAILED;
    linklist *ll = slot_make(x, slot);
    if (!ll || append_entry(x, ll, key, value, 0) != ERR_NONE)
        return ERR_FAILED;
    if (!(x->h_flags & HASHTAB_FLAG_SILENT) && hashtab_observed(x))
        object_notify(x, _sym_hashtab_entry_new, key);
    return ERR_NONE;
}
