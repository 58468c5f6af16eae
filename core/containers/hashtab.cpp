// Hash tables: an odd number of slots, each a linked list of entry objects,
// keyed by symbol pointer. The table has no lock of its own; each slot list
// locks itself.
#include "core/containers/hashtab.h"
#include "core/containers/linklist.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <utility>

namespace zov_hashtab {

t_class *table_class;
t_class *entry_class;
alignas(64) linklist *shared_slots[k_shared_words];

linklist **slots_own(hashtab *x)
{
    auto slots = std::atomic_ref<linklist **>(x->h_slots);
    linklist **expected = slots.load(std::memory_order_acquire);
    if (!slots_shared(expected))
        return expected;
    const t_atom_long n = x->h_slotcount;
    auto *own = static_cast<linklist **>(
        sysmem_newptrclear((n + map_words(n)) * static_cast<long>(sizeof(linklist *))));
    if (!own)
        return nullptr;
    if (slots.compare_exchange_strong(expected, own, std::memory_order_acq_rel))
        return own;
    block_free(own);
    return expected;
}

linklist *slot_make_shared(hashtab *x, t_atom_long i)
{
    linklist **slots = std::atomic_ref<linklist **>(x->h_slots).load(std::memory_order_acquire);
    if (slots_shared(slots) && !(slots = slots_own(x))) [[unlikely]]
        return nullptr;
    linklist *ll = linklist_new_readonly(x->h_readonly);
    if (!ll)
        return nullptr;
    linklist *expected = nullptr;
    if (std::atomic_ref<linklist *>(slots[i]).compare_exchange_strong(expected, ll)) {
        slot_setmark(x, i, true);
        return ll;
    }
    freeobject(&ll->l_ob);
    return expected;
}

}

namespace {

using namespace zov_hashtab;

symbol *s_sym_forward;
symbol *s_sym_objfun;

using walk_fn = void *(*)(void *, void *);
using test_fn = long (*)(void *, void *);

constexpr t_atom_long kNeverFreed = CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA;
constexpr t_atom_long kNoMessages = CONTAINER_FLAG_DATA | CONTAINER_FLAG_MEMORY;
constexpr t_atom_long kStoreOnly = HASHTAB_STORE_APPEND | HASHTAB_STORE_NOREPLACE;

t_atom_long slot_index(const hashtab *x, const symbol *key)
{
    return hashtab_slot_of(x, key);
}

linklist *slot_get(hashtab *x, t_atom_long i)
{
    return hashtab_slot_list(x, i);
}

void slot_set(hashtab *x, t_atom_long i, linklist *ll)
{
    std::atomic_ref<linklist *>(x->h_slots[i]).store(ll, std::memory_order_release);
}

// The first slot from i on that may hold a list. The map is read again at
// each step, so that a list made meanwhile in a later slot is visited as a
// walk of every slot would visit it.
t_atom_long next_slot(hashtab *x, t_atom_long i)
{
    if (i >= x->h_slotcount)
        return i;
    t_atom_long word = i >> 6;
    uint64_t bits = slot_map(x, word).load(std::memory_order_relaxed) >> (i & 63);
    if (bits)
        return i + __builtin_ctzll(bits);
    for (t_atom_long words = map_words(x->h_slotcount); ++word < words;) {
        if (uint64_t later = slot_map(x, word).load(std::memory_order_relaxed))
            return word * 64 + __builtin_ctzll(later);
    }
    return x->h_slotcount;
}

// The map, emptied.
uint64_t slot_takemap(hashtab *x)
{
    auto map = slot_map(x);
    if (!(x->h_flags & k_guarded))
        return map.exchange(0, std::memory_order_relaxed);
    uint64_t bits = map.load(std::memory_order_relaxed);
    map.store(0, std::memory_order_relaxed);
    return bits;
}

bool is_object(void *v)
{
    auto *o = static_cast<object *>(v);
    return o && o->o_magic == OB_MAGIC && o->o_messlist;
}

// One rule for every way a value leaves the table (replaced, deleted,
// cleared, freed with the table): never freed under 1 or 2, a memory block
// under 4, else an object.
void free_value(void *value, t_atom_long tableflags, t_atom_long entryflags)
{
    t_atom_long flags = tableflags | entryflags;
    if (!value || (flags & kNeverFreed))
        return;
    if (flags & CONTAINER_FLAG_MEMORY)
        sysmem_freeptr(value);
    else if (is_object(value))
        freeobject(static_cast<t_object *>(value));
}

bool silent(const hashtab *x, t_atom_long entryflags)
{
    return ((x->h_flags | entryflags) & HASHTAB_FLAG_SILENT) != 0;
}

[[gnu::always_inline]] inline void notify(hashtab *x, symbol *msg, t_atom_long entryflags, void *data)
{
    if (!silent(x, entryflags) && hashtab_observed(x))
        object_notify(x, msg, data);
}

// The key's first entry in slot list ll, and its index there.
[[gnu::always_inline]] inline hashtab_entry *find_in(linklist *ll, symbol *key, t_atom_long *index)
{
    hashtab_entry *e = nullptr;
    t_atom_long i = linklist_unlocked(ll) ? linklist_find_hashkey(ll, &e, key) : linklist_find_hashkey_locked(ll, &e, key);
    if (index)
        *index = i;
    return e;
}

// The slot list and the index in it of the key's first entry. Inline:
// every lookup comes here.
[[gnu::always_inline]] inline hashtab_entry *find_entry(hashtab *x, symbol *key, linklist **slot, t_atom_long *index)
{
    if (!x || !x->h_slots)
        return nullptr;
    linklist *ll = slot_get(x, slot_index(x, key));
    if (!ll)
        return nullptr;
    if (slot)
        *slot = ll;
    return find_in(ll, key, index);
}
// hashtab_chuckkey from the key's slot, in line in both ways in.
[[gnu::always_inline]] inline t_zov_err chuck_in(hashtab *x, t_atom_long slot, symbol *key)
{
    linklist *ll = slot < 0 ? nullptr : slot_get(x, slot);
    if (!ll)
        return ERR_FAILED;
    // A list without a lock, in a table no one hears: the element found is
    // the one removed, without a second walk to its index.
    if (linklist_unlocked(ll)) [[likely]] {
        linklistelem *el = linklist_find_hashkey_elem(ll, key);
        if (!el)
            return ERR_FAILED;
        auto *e = static_cast<hashtab_entry *>(el->le_item);
        if (silent(x, e->he_flags) || !hashtab_observed(x)) [[likely]] {
            e->he_value = nullptr;
            linklist_deleteelem_unlocked(ll, el);
            return ERR_NONE;
        }
    }
    t_atom_long index = -1;
    hashtab_entry *e = find_in(ll, key, &index);
    if (!e)
        return ERR_FAILED;
    notify(x, _sym_hashtab_entry_free, e->he_flags, key);
    e->he_value = nullptr;
    linklist_deleteindex(ll, index);
    return ERR_NONE;
}

// Whether a slot's list holds for pred; stops at the first that does.
template <class Pred>
bool any_slot(hashtab *x, Pred &&pred)
{
    if (!x->h_slots)
        return false;
    for (t_atom_long i = next_slot(x, 0); i < x->h_slotcount; i = next_slot(x, i + 1))
        if (linklist *ll = slot_get(x, i); ll && pred(ll))
            return true;
    return false;
}

template <class Fn>
void each_slot(hashtab *x, Fn &&fn)
{
    any_slot(x, [&fn](linklist *ll) {
        fn(ll);
        return false;
    });
}

void *entry_null_cb(void *e, void *)
{
    hashtab_entry_null(static_cast<hashtab_entry *>(e));
    return nullptr;
}

struct move_rec {
    hashtab *table;
    bool failed;
};

// Every entry is kept, duplicates of a key included, in its order: the
// entry object itself joins its slot of the new table.
void *entry_move_cb(void *p, void *r)
{
    auto *e = static_cast<hashtab_entry *>(p);
    auto *rec = static_cast<move_rec *>(r);
    linklist *ll = slot_make(rec->table, slot_index(rec->table, e->he_key));
    if (!ll || linklist_append(ll, e) < 0)
        rec->failed = true;
    return nullptr;
}

enum class moved { all, failed, marked };

bool any_walked(hashtab *x)
{
    return any_slot(x, [](linklist *ll) { return linklist_isiterating(ll) != 0; });
}

// Moves the elements of ll, in order, to the tail of the list that dest
// gives for each key, or back to ll when it gives none; answers whether
// every element found its list.
template <class Dest>
bool move_chain(linklist *ll, Dest &&dest)
{
    bool all = true;
    linklistelem *next;
    for (linklistelem *e = linklist_takechain(ll); e; e = next) {
        next = e->le_next;
        linklist *to = dest(static_cast<hashtab_entry *>(e->le_item)->he_key);
        all &= to != nullptr;
        linklist_appendelem(to ? to : ll, e);
    }
    return all;
}

// A guarded table's entries change lists with their elements, in the order
// the walk of entry_move_cb would give: nothing is made or freed but the
// new slot lists. When a new list cannot be made every element goes back.
// Elements marked for a sweep are left to the walk of entry_move_cb.
moved move_elements(hashtab *from, hashtab *to)
{
    if (any_slot(from, [](linklist *ll) { return ll->l_pending != 0; }))
        return moved::marked;
    bool all = true;
    each_slot(from, [&](linklist *ll) {
        all &= move_chain(ll, [to](symbol *key) { return slot_make(to, slot_index(to, key)); });
    });
    if (all)
        return moved::all;
    each_slot(to, [from](linklist *ll) {
        move_chain(ll, [from](symbol *key) { return slot_get(from, slot_index(from, key)); });
    });
    return moved::failed;
}

// Frees a table's slot lists without their entries, then the table.
void free_without_entries(hashtab *t)
{
    for (t_atom_long i = 0; i < t->h_slotcount; ++i) {
        if (linklist *ll = slot_get(t, i)) {
            slot_set(t, i, nullptr);
            linklist_chuck(ll);
        }
    }
    freeobject(&t->h_ob);
}

struct keys_rec {
    symbol **keys;
    long capacity;
    long count;
};

// Runs under the slot list's lock; answers 1 once the array is full.
long key_collect_cb(void *p, void *r)
{
    auto *rec = static_cast<keys_rec *>(r);
    if (rec->count < rec->capacity)
        rec->keys[rec->count++] = static_cast<hashtab_entry *>(p)->he_key;
    return rec->count >= rec->capacity;
}

linklist *to_list(hashtab *x, linklist *list, bool entries)
{
    if (!x)
        return list;
    long count = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(x, &count, &keys);
    if (count > 0 && (list || (list = linklist_new()))) {
        for (long i = 0; i < count; ++i) {
            hashtab_entry *e = find_entry(x, keys[i], nullptr, nullptr);
            if (e)
                linklist_append(list, entries ? static_cast<void *>(e) : e->he_value);
        }
    }
    sysmem_freeptr(keys);
    return list;
}

t_zov_err funall_sorted(hashtab *x, method fn, void *arg, method cmp, long stop)
{
    if (!x)
        return ERR_FAILED;
    if (!fn || !cmp)
        return ERR_NONE;
    linklist *ll = hashtab_entriestolinklist(x, nullptr);
    if (!ll)
        return ERR_NONE;
    linklist_sort(ll, cmp);
    linklist_funall_imp(ll, fn, arg, stop);
    linklist_chuck(ll);
    return ERR_NONE;
}

}

t_class *hashtab_getclass()
{
    return table_class;
}

t_class *hashtab_entry_getclass()
{
    return zov_hashtab::entry_class;
}

extern "C" {

// Creation, destruction and settings.

hashtab *hashtab_new(long slotcount)
{
    return table_new(slotcount, 0);
}

void hashtab_free(hashtab *x)
{
    if (!x)
        return;
    // Entries read the table's flags as they go, so the slots go first.
    if (slots_shared(x->h_slots)) {
        x->h_slots = nullptr;
    } else if (x->h_slots) {
        if (x->h_slotcount <= k_mapped_slots) {
            // A destructor run meanwhile may make a list in a slot already
            // passed: the map is read again until it is empty.
            while (uint64_t map = slot_takemap(x)) {
                for (; map; map &= map - 1) {
                    t_atom_long i = __builtin_ctzll(map);
                    if (linklist *ll = slot_get(x, i)) {
                        slot_set(x, i, nullptr);
                        freeobject(&ll->l_ob);
                    }
                }
            }
        } else {
            for (t_atom_long i = 0; i < x->h_slotcount; ++i) {
                if (linklist *ll = slot_get(x, i)) {
                    slot_set(x, i, nullptr);
                    freeobject(&ll->l_ob);
                }
            }
        }
        block_free(x->h_slots);
        x->h_slots = nullptr;
    }
    notify(x, _sym_hashtab_free, 0, nullptr);
}

t_zov_err hashtab_chuck(hashtab *x)
{
    if (!x)
        return ERR_FAILED;
    each_slot(x, [](linklist *ll) { linklist_funall(ll, fn_cast<method>(entry_null_cb), nullptr); });
    notify(x, _sym_hashtab_free, 0, nullptr);
    freeobject(&x->h_ob);
    return ERR_FAILED;
}

t_zov_err hashtab_clear(hashtab *x)
{
    if (!x)
        return ERR_FAILED;
    if (x->h_slots) {
        for (t_atom_long i = 0; i < x->h_slotcount; ++i) {
            linklist *ll = slot_get(x, i);
            if (!ll)
                continue;
            // A list that a walk is visiting must outlive the walk: empty it.
            if (linklist_isiterating(ll)) {
                linklist_clear(ll);
                continue;
            }
            slot_setmark(x, i, false);
            slot_set(x, i, nullptr);
            freeobject(&ll->l_ob);
        }
    }
    notify(x, _sym_hashtab_free, 0, nullptr);
    return ERR_FAILED;
}

void hashtab_readonly(hashtab *x, long readonly)
{
    if (!x)
        return;
    x->h_readonly = readonly;
    if (x->h_flags & k_guarded)
        each_slot(x, [readonly](linklist *ll) { linklist_readonly_guarded(ll, readonly); });
    else
        each_slot(x, [readonly](linklist *ll) { linklist_readonly(ll, readonly); });
}

void hashtab_flags(hashtab *x, t_atom_long flags)
{
    if (x)
        x->h_flags = (flags & ~k_guarded) | (x->h_flags & k_guarded);
}

t_atom_long hashtab_getflags(hashtab *x)
{
    return x ? x->h_flags & ~k_guarded : 0;
}

t_zov_err hashtab_setslotcount(hashtab *x, long slotcount)
{
    // The old slot lists go: one that a walk is visiting must outlive the
    // walk, so the slots stay as they are until no walk runs.
    if (!x || !x->h_slots || any_walked(x))
        return ERR_FAILED;
    // Made guarded or not as the table is: a guarded table's lists are
    // made in slots of its own.
    hashtab *tmp = table_new(slotcount, x->h_flags);
    if (!tmp)
        return ERR_FAILED;
    tmp->h_readonly = x->h_readonly;
    // No entry is made, copied or freed: the entries move into the new
    // slots, which then change places with the old ones.
    move_rec rec{tmp, false};
    moved m = (x->h_flags & k_guarded) ? move_elements(x, tmp) : moved::marked;
    if (m == moved::marked)
        each_slot(x, [&rec](linklist *ll) { linklist_funall(ll, fn_cast<method>(entry_move_cb), &rec); });
    else
        rec.failed = m == moved::failed;
    if (!rec.failed) {
        std::swap(x->h_slots, tmp->h_slots);
        std::swap(x->h_slotcount, tmp->h_slotcount);
    }
    // The lists that are left over (the old ones, or the new ones after a
    // failure) share the entries.
    free_without_entries(tmp);
    return rec.failed ? ERR_FAILED : ERR_NONE;
}

// Storing.

t_zov_err hashtab_storeflags(hashtab *x, symbol *key, void *value, t_atom_long flags)
{
    if (!x || !x->h_slots)
        return ERR_FAILED;
    t_atom_long entryflags = flags & ~kStoreOnly;
    linklist *ll = slot_make(x, slot_index(x, key));
    if (!ll)
        return ERR_FAILED;
    hashtab_entry *e = nullptr;
    // The search of hashtab_find_slot, in line: most stores find nothing.
    if (!(flags & HASHTAB_STORE_APPEND)) {
        if (linklist_unlocked(ll))
            linklist_find_hashkey(ll, &e, key);
        else
            linklist_find_hashkey_locked(ll, &e, key);
    }
    if (!e) {
        if (append_entry(x, ll, key, value, entryflags) != ERR_NONE)
            return ERR_FAILED;
    } else {
        if (flags & HASHTAB_STORE_NOREPLACE) {
            cpost("hashtab_storeflags: collison (%s)\n", key ? key->s_name : "(null)");
            return ERR_FAILED;
        }
        void *old = e->he_value;
        t_atom_long oldflags = e->he_flags;
        // The entry holds the new value before the old one goes, so a
        // destructor that looks at the table finds it consistent. Storing
        // the value already held frees nothing.
        e->he_value = value;
        e->he_flags = entryflags;
        if (old != value)
            free_value(old, x->h_flags, oldflags);
    }
    notify(x, _sym_hashtab_entry_new, entryflags, key);
    return ERR_NONE;
}

t_zov_err hashtab_store(hashtab *x, symbol *key, void *value)
{
    return hashtab_storeflags(x, key, value, 0);
}

t_zov_err hashtab_storelong(hashtab *x, symbol *key, t_atom_long value)
{
    return hashtab_storeflags(x, key, reinterpret_cast<void *>(value), CONTAINER_FLAG_DATA);
}

t_zov_err hashtab_storesym(hashtab *x, symbol *key, symbol *value)
{
    return hashtab_storeflags(x, key, value, CONTAINER_FLAG_DATA);
}

t_zov_err hashtab_store_safe(hashtab *x, symbol *key, void *value)
{
    if (!x || !x->h_slots)
        return ERR_FAILED;
    linklist *ll = slot_make(x, slot_index(x, key));
    if (!ll)
        return ERR_FAILED;
    hashtab_entry *e = nullptr;
    linklist_findfirst_hashkey(ll, &e, key);
    t_atom_long entryflags = 0;
    if (e) {
        e->he_value = value;
        entryflags = e->he_flags;
    } else if (append_entry(x, ll, key, value, 0) != ERR_NONE) {
        return ERR_FAILED;
    }
    notify(x, _sym_hashtab_entry_new, entryflags, key);
    return ERR_NONE;
}

t_zov_err hashtab_copyentry(hashtab_entry *e, hashtab *x)
{
    if (!e)
        return ERR_FAILED;
    return hashtab_storeflags(x, e->he_key, e->he_value, e->he_flags);
}

// Looking up.

t_zov_err hashtab_lookup(hashtab *x, symbol *key, void **value)
{
    if (!value)
        return ERR_FAILED;
    *value = nullptr;
    hashtab_entry *e = find_entry(x, key, nullptr, nullptr);
    if (!e)
        return ERR_FAILED;
    *value = e->he_value;
    return ERR_NONE;
}

t_zov_err hashtab_lookuplong(hashtab *x, symbol *key, t_atom_long *value)
{
    void *v = nullptr;
    t_zov_err err = hashtab_lookup(x, key, &v);
    if (value)
        *value = reinterpret_cast<t_atom_long>(v);
    return err;
}

t_zov_err hashtab_lookupsym(hashtab *x, symbol *key, symbol **value)
{
    void *v = nullptr;
    t_zov_err err = hashtab_lookup(x, key, &v);
    if (value)
        *value = static_cast<symbol *>(v);
    return err;
}

t_zov_err hashtab_lookupflags(hashtab *x, symbol *key, void **value, t_atom_long *flags)
{
    if (!value || !flags)
        return ERR_FAILED;
    *value = nullptr;
    *flags = 0;
    hashtab_entry *e = find_entry(x, key, nullptr, nullptr);
    if (!e)
        return ERR_FAILED;
    *value = e->he_value;
    *flags = e->he_flags;
    return ERR_NONE;
}

t_zov_err hashtab_lookupentry(hashtab *x, symbol *key, hashtab_entry **entry)
{
    if (!entry)
        return ERR_FAILED;
    *entry = find_entry(x, key, nullptr, nullptr);
    return *entry ? ERR_NONE : ERR_FAILED;
}

long hashtab_hasentry(hashtab *x, symbol *key)
{
    return find_entry(x, key, nullptr, nullptr) ? 1 : 0;
}

t_atom_long hashtab_getkeyflags(hashtab *x, symbol *key)
{
    hashtab_entry *e = find_entry(x, key, nullptr, nullptr);
    return e ? e->he_flags : 0;
}

// The entry alone carries the flags: its value then follows them wherever
// it leaves the table, and the entry record is still freed with it.
t_zov_err hashtab_keyflags(hashtab *x, symbol *key, t_atom_long flags)
{
    hashtab_entry *e = find_entry(x, key, nullptr, nullptr);
    if (!e)
        return ERR_FAILED;
    e->he_flags = flags;
    return ERR_NONE;
}

t_atom_long hashtab_getsize(hashtab *x)
{
    if (!x)
        return 0;
    t_atom_long n = 0;
    // Nothing runs between the slots: a small table's map is read once.
    if (x->h_slots && x->h_slotcount <= k_mapped_slots) {
        for (uint64_t map = slot_map(x).load(std::memory_order_relaxed); map; map &= map - 1)
            if (linklist *ll = slot_get(x, __builtin_ctzll(map)))
                n += linklist_count(ll);
        return n;
    }
    each_slot(x, [&n](linklist *ll) { n += linklist_count(ll); });
    return n;
}

long hashtab_cmpfn(hashtab_entry *e, hashtab_findfirst_rec *rec)
{
    return fn_cast<test_fn>(rec->fn)(e->he_value, rec->arg);
}

t_zov_err hashtab_findfirst(hashtab *x, void **found, method fn, void *arg)
{
    if (found)
        *found = nullptr;
    if (!x || !x->h_slots || !fn)
        return ERR_FAILED;
    hashtab_findfirst_rec rec{fn, arg};
    for (t_atom_long i = next_slot(x, 0); i < x->h_slotcount; i = next_slot(x, i + 1)) {
        linklist *ll = slot_get(x, i);
        void *e = nullptr;
        if (ll && linklist_findfirst(ll, &e, fn_cast<method>(hashtab_cmpfn), &rec) >= 0) {
            if (found)
                *found = static_cast<hashtab_entry *>(e)->he_value;
            return ERR_NONE;
        }
    }
    return ERR_FAILED;
}

// Removing.

t_zov_err hashtab_delete(hashtab *x, symbol *key)
{
    linklist *ll = nullptr;
    t_atom_long index = -1;
    hashtab_entry *e = find_entry(x, key, &ll, &index);
    if (!e)
        return ERR_FAILED;
    if ((x->h_flags | e->he_flags) & kNeverFreed)
        e->he_value = nullptr;
    notify(x, _sym_hashtab_entry_free, e->he_flags, key);
    linklist_deleteindex(ll, index);
    return ERR_NONE;
}

t_zov_err hashtab_chuckkey(hashtab *x, symbol *key)
{
    if (!x || !x->h_slots)
        return ERR_FAILED;
    return chuck_in(x, slot_index(x, key), key);
}

// Walks.

t_zov_err hashtab_funall(hashtab *x, method fn, void *arg)
{
    if (!x)
        return ERR_FAILED;
    each_slot(x, [&](linklist *ll) { linklist_funall(ll, fn, arg); });
    return ERR_NONE;
}

t_zov_err hashtab_funall_sorted(hashtab *x, method fn, void *arg, method cmp)
{
    return funall_sorted(x, fn, arg, cmp, 0);
}

t_zov_err hashtab_funall_sorted_break(hashtab *x, method fn, void *arg, method cmp)
{
    return funall_sorted(x, fn, arg, cmp, 1);
}

t_zov_err hashtab_methodall_imp(hashtab *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                void *p6, void *p7)
{
    if (!x)
        return ERR_FAILED;
    each_slot(x, [&](linklist *ll) { linklist_methodall_imp(ll, s_sym_forward, s, p1, p2, p3, p4, p5, p6, p7); });
    return ERR_NONE;
}

t_zov_err hashtab_methodall(hashtab *x, symbol *s, ...)
{
    void *p[7];
    va_list args;
    va_start(args, s);
    for (void *&v : p)
        v = va_arg(args, void *);
    va_end(args);
    return hashtab_methodall_imp(x, s, p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
}

t_zov_err hashtab_objfunall(hashtab *x, method fn, void *arg)
{
    if (!x)
        return ERR_FAILED;
    void *f = reinterpret_cast<void *>(fn);
    each_slot(x, [&](linklist *ll) {
        linklist_methodall_imp(ll, s_sym_objfun, f, arg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    return ERR_NONE;
}

// Conversions.

t_zov_err hashtab_getkeys(hashtab *x, long *count, symbol ***keys)
{
    if (!x || !count || !keys)
        return ERR_FAILED;
    t_atom_long size = hashtab_getsize(x);
    if (size == 0) {
        *count = 0;
        *keys = nullptr;
        return ERR_NONE;
    }
    keys_rec rec{*keys, *count, 0};
    if (rec.capacity <= 0 || !rec.keys) {
        rec.keys = static_cast<symbol **>(block_new(size * static_cast<t_ptr_size>(sizeof(symbol *))));
        if (!rec.keys) {
            *count = 0;
            *keys = nullptr;
            return ERR_FAILED;
        }
        rec.capacity = size;
        *keys = rec.keys;
    }
    for (t_atom_long i = next_slot(x, 0); i < x->h_slotcount && rec.count < rec.capacity; i = next_slot(x, i + 1)) {
        linklist *ll = slot_get(x, i);
        if (!ll)
            continue;
        // A list used without a lock (a dictionary's slots) is read in
        // place, in the order the search below would give.
        if (linklist_unlocked(ll)) {
            for (linklistelem *e = ll->l_head; e && rec.count < rec.capacity; e = e->le_next)
                if (e->le_item)
                    rec.keys[rec.count++] = static_cast<hashtab_entry *>(e->le_item)->he_key;
        } else {
            linklist_findfirst(ll, nullptr, fn_cast<method>(key_collect_cb), &rec);
        }
    }
    *count = rec.count;
    return ERR_NONE;
}

linklist *hashtab_tolinklist(hashtab *x, linklist *list)
{
    return to_list(x, list, false);
}

linklist *hashtab_entriestolinklist(hashtab *x, linklist *list)
{
    return to_list(x, list, true);
}

void hashtab_print(hashtab *x)
{
    if (!x || !x->h_slots)
        return;
    t_atom_long total = 0;
    t_atom_long used = 0;
    t_atom_long most = 0;
    for (t_atom_long i = 0; i < x->h_slotcount; ++i) {
        linklist *ll = slot_get(x, i);
        if (!ll)
            continue;
        t_atom_long n = linklist_getsize(ll);
        object_post(nullptr, "slot[%d] contains %d entries", static_cast<int>(i), static_cast<int>(n));
        total += n;
        ++used;
        if (n > most)
            most = n;
    }
    object_post(nullptr, "total size is %d entries", static_cast<int>(total));
    object_post(nullptr, "using %d out of %d slots", static_cast<int>(used), static_cast<int>(x->h_slotcount));
    // A table without slot lists has an average of 0, not 0/0.
    object_post(nullptr, "average entries per non-empty slot is %f",
                used ? static_cast<double>(total) / static_cast<double>(used) : 0.0);
    object_post(nullptr, "maximum entries in a slot is %d", static_cast<int>(most));
}

// Entry objects.

hashtab_entry *hashtab_entry_new(symbol *key, void *value)
{
    return entry_make(key, value, 0, nullptr);
}

void hashtab_entry_free(hashtab_entry *e)
{
    if (!e)
        return;
    free_value(e->he_value, e->he_table ? e->he_table->h_flags : 0, e->he_flags);
    e->he_value = nullptr;
    e->he_flags = 0;
    e->he_table = nullptr;
}

void hashtab_entry_null(hashtab_entry *e)
{
    if (e)
        e->he_value = nullptr;
}

void *hashtab_entry_forward(hashtab_entry *e, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                            void *p6, void *p7)
{
    if (!e)
        return nullptr;
    t_atom_long tableflags = e->he_table ? e->he_table->h_flags : 0;
    if (!is_object(e->he_value) || ((e->he_flags | tableflags) & kNoMessages))
        return nullptr;
    return object_method_imp(e->he_value, s, p1, p2, p3, p4, p5, p6, p7, nullptr);
}

void hashtab_entry_objfun(hashtab_entry *e, method fn, void *arg)
{
    if (e && fn && is_object(e->he_value))
        fn_cast<walk_fn>(fn)(e->he_value, arg);
}

// The classes.

void hashtab_initclass(void)
{
    if (table_class)
        return;
    s_sym_forward = gensym("forward");
    s_sym_objfun = gensym("objfun");

    t_class *c = class_new("hashtab", fn_cast<method>(hashtab_new), fn_cast<method>(hashtab_free),
                           sizeof(hashtab), nullptr, ATOM_PRIVATE, 0);
    t_class *ec = class_new("hashtab_entry", fn_cast<method>(hashtab_entry_new),
                            fn_cast<method>(hashtab_entry_free), sizeof(hashtab_entry), nullptr,
                            ATOM_PRIVATE, 0);
    if (!c || !ec)
        return;
    c->c_flags |= CLASS_FLAG_NOCLEAR;
    ec->c_flags |= CLASS_FLAG_NOCLEAR;

    struct entry {
        const char *name;
        method fn;
    };
    const entry methods[] = {
        {"class_hashtab", fn_cast<method>(method_true)},
        {"store", fn_cast<method>(hashtab_store)},
        {"lookup", fn_cast<method>(hashtab_lookup)},
        {"delete", fn_cast<method>(hashtab_delete)},
        {"clear", fn_cast<method>(hashtab_clear)},
        {"chuckkey", fn_cast<method>(hashtab_chuckkey)},
        {"chuck", fn_cast<method>(hashtab_chuck)},
        {"getsize", fn_cast<method>(hashtab_getsize)},
        {"print", fn_cast<method>(hashtab_print)},
        {"findfirst", fn_cast<method>(hashtab_findfirst)},
        {"methodall", fn_cast<method>(hashtab_methodall)},
        {"funall", fn_cast<method>(hashtab_funall)},
        {"funall_sorted", fn_cast<method>(hashtab_funall_sorted)},
        {"objfunall", fn_cast<method>(hashtab_objfunall)},
        {"getkeys", fn_cast<method>(hashtab_getkeys)},
        {"readonly", fn_cast<method>(hashtab_readonly)},
        {"flags", fn_cast<method>(hashtab_flags)},
        {"getflags", fn_cast<method>(hashtab_getflags)},
        {"storeflags", fn_cast<method>(hashtab_storeflags)},
        {"lookupflags", fn_cast<method>(hashtab_lookupflags)},
        {"lookupentry", fn_cast<method>(hashtab_lookupentry)},
        {"keyflags", fn_cast<method>(hashtab_keyflags)},
        {"getkeyflags", fn_cast<method>(hashtab_getkeyflags)},
        {"tolinklist", fn_cast<method>(hashtab_tolinklist)},
    };
    for (const entry &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_addmethod(ec, fn_cast<method>(hashtab_entry_forward), "forward", ATOM_PRIVATE, 0);
    class_addmethod(ec, fn_cast<method>(hashtab_entry_objfun), "objfun", ATOM_PRIVATE, 0);

    table_class = c;
    zov_hashtab::entry_class = ec;
}

}

t_zov_err hashtab_chuck_at(hashtab *x, t_atom_long slot, symbol *key)
{
    return chuck_in(x, slot, key);
}

void hashtab_funall_frozen(hashtab *x, method fn, void *arg)
{
    if (!x || !fn)
        return;
    auto call = fn_cast<walk_fn>(fn);
    each_slot(x, [&](linklist *ll) {
        if (!linklist_unlocked(ll)) {
            linklist_funall(ll, fn, arg);
            return;
        }
        for (linklistelem *e = ll->l_head; e;) {
            linklistelem *next = e->le_next;
            if (e->le_item)
                call(e->le_item, arg);
            e = next;
        }
    });
}
