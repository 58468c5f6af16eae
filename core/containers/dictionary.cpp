// Dictionaries: entries in a hash table by key and in a linked list in
// insertion order, under one recursive lock per operation. The list owns
// the entries; the hash table's values are detached before it is freed.
#include "core/containers/dictionary.h"

#include "core/containers/dict_compare.h"
#include "core/containers/hashtab.h"
#include "core/containers/light_mutex.h"
#include "core/containers/linklist.h"
#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/object/instances/thread_counts.h"
#include "core/symbols/atoms/string.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/zstring.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace {

t_class *s_dictionary_class;
t_class *s_dictionary_entry_class;


// Slot counts that growth moves through, each more than four times the last.
constexpr long k_growth_sizes[] = {
    97,       193,      389,      769,       1543,      3079,      6151,      12289,     24593,
    49157,    98317,    196613,   393241,    786433,    1572869,   3145739,   6291469,   12582917,
    25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741,
};
constexpr t_atom_long k_max_chain = 16;

using namespace zov_dictionary;

// The table's values are the list's entries: the table lets them go and
// the list frees them. Freeing an object detaches its clients before its
// destructor runs, so the table's observers are told here.
void discard_tables(t_dictionary *d)
{
    if (hashtab *h = d->d_hashtab) {
        d->d_hashtab = nullptr;
        if (!(h->h_flags & HASHTAB_FLAG_SILENT) && hashtab_observed(h))
            object_notify(h, _sym_hashtab_free, nullptr);
        // Marked as referring to its values, the table frees none of them:
        // no walk is needed to detach them first.
        h->h_flags |= CONTAINER_FLAG_REF;
        freeobject(&h->h_ob);
    }
    if (linklist *ll = d->d_linklist) {
        // A walk running on this list must outlive the walk: empty it.
        if (linklist_walkdepth(ll) != 0) [[unlikely]] {
            linklist_clear(ll);
            return;
        }
        d->d_linklist = nullptr;
        freeobject(&ll->l_ob);
    }
}

long next_slotcount(t_atom_long s)
{
    long n;
    if (s < 14) {
        n = 53;
    } else {
        n = static_cast<long>(4 * s - 1);
        for (long size : k_growth_sizes) {
            if (size > 4 * s - 1) {
                n = size;
                break;
            }
        }
    }
    return n % 2 == 0 ? n + 1 : n;
}

// Keeps the average chain at most 16 entries. When the larger table cannot
// be made the old slots stay and the next append tries again. The caller
// has checked that both tables exist.
void grow(t_dictionary *d)
{
    hashtab *h = d->d_hashtab;
    if (linklist_count(d->d_linklist) <= k_max_chain * h->h_slotcount) [[likely]]
        return;
    hashtab_setslotcount(h, next_slotcount(h->h_slotcount));
}

bool announced(t_dictionary *d, const hashtab_entry *e)
{
    return ((d->d_hashtab->h_flags | e->he_flags) & HASHTAB_FLAG_SILENT) == 0;
}

// An entry that holds no value the dictionary would free: set before an
// entry is freed whose value stays with someone else.
void entry_disown(t_dictionary_entry *e)
{
    e->de_value.a_type = ATOM_LONG;
    e->de_value.a_w.w_long = 0;
    e->de_flags = 0;
}

// The key's entry and its slot in the table, for a removal that follows.
t_dictionary_entry *find_entry_slot(t_dictionary *d, t_symbol *key, t_atom_long *slot)
{
    hashtab_entry *e = hashtab_find_slot(d->d_hashtab, key, slot);
    return e ? static_cast<t_dictionary_entry *>(e->he_value) : nullptr;
}

// The entry, found in the table's slot, leaves both containers and is
// freed; with keep_value its value stays with the caller.
void remove_entry(t_dictionary *d, t_dictionary_entry *e, t_atom_long slot, bool keep_value)
{
    hashtab_chuck_at(d->d_hashtab, slot, e->de_key);
    if (keep_value) {
        entry_disown(e);
        linklist_chuckobject_unique(d->d_linklist, e);
        freeobject(&e->de_obj);
    } else {
        linklist_deleteobject_unique(d->d_linklist, e);
    }
}

// A dictionary's recursive lock lives in its own block, after the record,
// and d_lock points at it while the dictionary locks.
using dictionary_mutex = lock_guard::mutex;

struct dictionary_block {
    t_dictionary dict;
    dictionary_mutex lock;
};
static_assert(offsetof(dictionary_block, dict) == 0);
static_assert(sizeof(dictionary_block) <= sizeof(t_dictionary) + 16);

dictionary_mutex *own_lock(t_dictionary *d)
{
    return &reinterpret_cast<dictionary_block *>(d)->lock;
}

// The dictionary's lock, set on first need; two threads that set it at
// once set the same one.
void *lock_of(t_dictionary *d)
{
    std::atomic_ref<void *> slot(d->d_lock);
    if (void *lock = slot.load(std::memory_order_acquire))
        return lock;
    void *expected = nullptr;
    slot.compare_exchange_strong(expected, own_lock(d), std::memory_order_acq_rel);
    return own_lock(d);
}

struct keys_rec {
    t_symbol **keys;
    long capacity;
    long count;
};

void *collect_key_cb(void *item, void *arg)
{
    auto *rec = static_cast<keys_rec *>(arg);
    if (rec->count < rec->capacity)
        rec->keys[rec->count++] = static_cast<t_dictionary_entry *>(item)->de_key;
    return nullptr;
}

}

t_atom_long dictionary_instance_count()
{
    return thread_count_sum(COUNT_DICTIONARIES_ALIVE);
}

t_atom_long dictionary_cumulative_instance_count()
{
    return thread_count_sum(COUNT_DICTIONARIES_MADE);
}

namespace zov_dictionary {

t_dictionary_entry *find_entry(t_dictionary *d, t_symbol *key)
{
    if (!d)
        return nullptr;
    t_atom_long slot;
    return find_entry_slot(d, key, &slot);
}

t_symbol *quiet_classname(void *o)
{
    if (!object_is_valid(o))
        return nullptr;
    t_class *c = object_class_of(o);
    return c ? c->c_sym : nullptr;
}

const char *class_text(void *o)
{
    if (!o)
        return "<NULL>";
    t_symbol *s = quiet_classname(o);
    return s ? s->s_name : "";
}

void *object_of_class(const t_atom *a, t_symbol *cls)
{
    if (!a || a->a_type != ATOM_OBJECT || !a->a_w.w_obj)
        return nullptr;
    return quiet_classname(a->a_w.w_obj) == cls ? a->a_w.w_obj : nullptr;
}

void convert_string(t_atom *a, bool owned)
{
    auto *s = static_cast<t_string *>(object_of_class(a, _sym_string));
    if (!s)
        return;
    if (owned) {
        string_object_toatom(a);
        return;
    }
    // Someone else owns the object: the dictionary only stops referring to it.
    t_systhread_rwlock lock = string_rdlock(s);
    t_symbol *sym = gensym(s->s_text ? s->s_text : "");
    if (lock)
        string_rdunlock(s);
    atom_setsym(a, sym);
}

void release_value(const t_atom *a, t_atom_long flags)
{
    if (a->a_type != ATOM_OBJECT || !a->a_w.w_obj || (flags & (CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA)))
        return;
    auto *o = static_cast<t_object *>(a->a_w.w_obj);
    // What object_free would test before it frees, tested once.
    if (flags & CONTAINER_FLAG_MEMORY)
        sysmem_freeptr(o);
    else if (object_is_valid(o) && o->o_messlist)
        freeobject(o);
}

}

// A new dictionary; unlocked: made in unlocked use from the start, as
// dictionary_readonly(d, 1) would leave it (its lists make their locks if
// it is switched back).
t_dictionary *dictionary_make(long slotcount, bool unlocked)
{
    if (!s_dictionary_class) [[unlikely]]
        dictionary_initclass();
    auto *d = static_cast<t_dictionary *>(object_alloc(s_dictionary_class));
    if (!d)
        return nullptr;
    // The class leaves instances uncleared: every field is set here.
    // Every use of the tables is under the dictionary's lock, or in its
    // unlocked mode: their own locks would never be contended.
    d->d_hashtab = hashtab_new_guarded(slotcount);
    d->d_linklist = linklist_new_guarded(unlocked ? 1 : 0);
    // A new table has no slot lists yet to switch.
    if (unlocked && d->d_hashtab)
        d->d_hashtab->h_readonly = 1;
    new (own_lock(d)) dictionary_mutex;
    d->d_lock = unlocked ? nullptr : own_lock(d);
    d->d_locking = unlocked ? 0 : 1;
    thread_count_add(COUNT_DICTIONARIES_ALIVE, 1);
    thread_count_add(COUNT_DICTIONARIES_MADE, 1);
    // An unlocked dictionary (the reader's, meant to be filled and handed
    // to one owner) makes its lock when it first needs one.
    if (!d->d_hashtab || !d->d_linklist) {
        freeobject(&d->d_obj);
        return nullptr;
    }
    return d;
}

extern "C" {

// Making and freeing.

t_dictionary *dictionary_new(void)
{
    return dictionary_new_hashsize(0);
}

t_dictionary *dictionary_new_hashsize(long slotcount)
{
    return dictionary_make(slotcount, false);
}

void dictionary_free(t_dictionary *d)
{
    if (!d)
        return;
    {
        lock_guard lock(d);
        discard_tables(d);
    }
    d->d_lock = nullptr;
    thread_count_add(COUNT_DICTIONARIES_ALIVE, -1);
}

t_dictionary_entry *dictionary_entry_new(t_symbol *key, const t_atom *value)
{
    if (!s_dictionary_entry_class) [[unlikely]]
        dictionary_initclass();
    auto *e = static_cast<t_dictionary_entry *>(object_alloc(s_dictionary_entry_class));
    if (!e)
        return nullptr;
    e->de_key = key;
    if (value) {
        e->de_value = *value;
    } else {
        e->de_value = t_atom{};
        e->de_value.a_type = ATOM_NONE;
    }
    e->de_flags = 0;
    return e;
}

void dictionary_entry_free(t_dictionary_entry *entry)
{
    if (!entry)
        return;
    release_value(&entry->de_value, entry->de_flags);
    entry->de_value.a_type = ATOM_LONG;
    entry->de_value.a_w.w_long = 0;
}

t_symbol *dictionary_entry_getkey(t_dictionary_entry *entry)
{
    return entry ? entry->de_key : nullptr;
}

void dictionary_entry_getvalue(t_dictionary_entry *entry, t_atom *value)
{
    if (entry && value)
        *value = entry->de_value;
}

// Appending.

namespace {

// An object value appended with DICTIONARY_FLAG_CLONE becomes its clone,
// or a reference when it cannot be cloned. The clone, or null.
[[gnu::noinline]] t_object *clone_value(t_atom *a, t_atom_long *entryflags)
{
    void *o = a->a_w.w_obj;
    t_object *clone = object_valid(o) ? object_clone(static_cast<t_object *>(o)) : nullptr;
    if (clone) {
        a->a_w.w_obj = clone;
    } else {
        cpost("dictionary_appendatom_flags: non-clonable object; class is %s", class_text(o));
        *entryflags = CONTAINER_FLAG_REF;
    }
    return clone;
}

}

t_zov_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, long flags)
{
    if (!d || !key || !value)
        return ERR_FAILED;
    t_atom a = *value;
    t_atom_long entryflags = flags;
    t_object *clone = nullptr;
    if (flags == DICTIONARY_FLAG_CLONE && a.a_type == ATOM_OBJECT) [[unlikely]]
        clone = clone_value(&a, &entryflags);

    t_zov_err result = ERR_FAILED;
    bool replaced = false;
    {
        lock_guard lock(d);
        if (!d->d_hashtab || !d->d_linklist) {
            if (clone)
                object_free(clone);
            return ERR_FAILED;
        }
        t_atom_long slot;
        hashtab_entry *he = hashtab_find_slot(d->d_hashtab, key, &slot);
        if (auto *e = he ? static_cast<t_dictionary_entry *>(he->he_value) : nullptr) {
            // The entry holds the new value before the old one goes, and
            // storing the object already held frees nothing.
            t_atom old = e->de_value;
            t_atom_long oldflags = e->de_flags;
            e->de_value = a;
            e->de_flags = entryflags;
            if (!(old.a_type == ATOM_OBJECT && a.a_type == ATOM_OBJECT && old.a_w.w_obj == a.a_w.w_obj))
                release_value(&old, oldflags);
            replaced = announced(d, he);
            result = ERR_NONE;
        } else if (t_dictionary_entry *n = dictionary_entry_new(key, &a)) {
            n->de_flags = entryflags;
            // The key was just found absent under the dictionary's lock: the
            // table need not look for it again before it appends.
            if (hashtab_append_at(d->d_hashtab, slot, key, n) != ERR_NONE) [[unlikely]] {
                entry_disown(n);
                freeobject(&n->de_obj);
            } else if (linklist_append_inner(d->d_linklist, n) < 0) [[unlikely]] {
                hashtab_chuckkey(d->d_hashtab, key);
                entry_disown(n);
                freeobject(&n->de_obj);
            } else {
                result = ERR_NONE;
                // Only a new entry lengthens the chains.
                grow(d);
            }
        }
    }
    if (result != ERR_NONE && clone)
        object_free(clone);
    if (replaced && hashtab_observed(d->d_hashtab))
        object_notify(d->d_hashtab, _sym_hashtab_entry_new, key);
    return result;
}

t_zov_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value)
{
    t_atom a;
    atom_setlong(&a, value);
    return dictionary_appendatom_flags(d, key, &a, 0);
}

t_zov_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value)
{
    t_atom a;
    atom_setfloat(&a, value);
    return dictionary_appendatom_flags(d, key, &a, 0);
}

t_zov_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value)
{
    t_atom a;
    atom_setsym(&a, value);
    return dictionary_appendatom_flags(d, key, &a, 0);
}

t_zov_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value)
{
    return dictionary_appendatom_flags(d, key, value, 0);
}

t_zov_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value)
{
    return dictionary_appendobject_flags(d, key, value, 0);
}

t_zov_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, long flags)
{
    // Set in line: every box made appends its patcher under "#P" here.
    t_atom a;
    a.a_type = ATOM_OBJECT;
    a.a_w.w_obj = value;
    return dictionary_appendatom_flags(d, key, &a, flags);
}

t_zov_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value)
{
    if (quiet_classname(value) != _sym_dictionary)
        return ERR_FAILED;
    return dictionary_appendobject_flags(d, key, value, 0);
}

t_zov_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *value)
{
    if (quiet_classname(value) != _sym_atomarray)
        return ERR_FAILED;
    return dictionary_appendobject_flags(d, key, value, 0);
}

t_zov_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *value)
{
    if (!d || !key)
        return ERR_FAILED;
    t_string *s = string_new(value);
    t_zov_err err = dictionary_appendobject_flags(d, key, s ? &s->s_obj : nullptr, 0);
    if (err != ERR_NONE && s)
        freeobject(&s->s_obj);
    return err;
}

t_zov_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long argc, t_atom *argv)
{
    return dictionary_appendatoms_flags(d, key, argc, argv, 0);
}

t_zov_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long argc, t_atom *argv, long flags)
{
    if (!d || !key || argc < 0 || (argc > 0 && !argv))
        return ERR_FAILED;
    const bool owned = (flags & (CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA)) == 0;
    const bool clone = flags == DICTIONARY_FLAG_CLONE;
    t_atomarray *aa = nullptr;
    if (clone && argc > 0) {
        long n = 0;
        t_atom *copy = nullptr;
        if (cloneatoms(argc, argv, &n, &copy) != ERR_NONE)
            return ERR_FAILED;
        // An object that could not be cloned is still the caller's: an
        // array that owns its objects must not hold it.
        for (long i = 0; i < n; ++i)
            if (copy[i].a_type == ATOM_OBJECT && copy[i].a_w.w_obj == argv[i].a_w.w_obj)
                copy[i].a_w.w_obj = nullptr;
        aa = atomarray_newflags(n, copy, ATOMARRAY_FLAG_OWNED);
        if (!aa)
            for (long i = 0; i < n; ++i)
                if (copy[i].a_type == ATOM_OBJECT && copy[i].a_w.w_obj)
                    object_free(copy[i].a_w.w_obj);
        sysmem_freeptr(copy);
    } else {
        aa = atomarray_newflags(argc, argc > 0 ? argv : nullptr, owned ? ATOMARRAY_FLAG_OWNED : 0);
    }
    if (!aa)
        return ERR_FAILED;
    t_zov_err err = dictionary_appendobject_flags(d, key, &aa->ob, 0);
    if (err != ERR_NONE) {
        // The caller's objects stay the caller's.
        if (!clone)
            atomarray_flags(aa, 0);
        freeobject(&aa->ob);
    }
    return err;
}

t_zov_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *bb)
{
    if (!d || !key || !bb)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    if (atom_setbinbuf(&ac, &av, static_cast<struct binbuf *>(bb)) != ERR_NONE || ac <= 0) {
        sysmem_freeptr(av);
        return ERR_FAILED;
    }
    t_zov_err err = dictionary_appendatoms_flags(d, key, ac, av, 0);
    sysmem_freeptr(av);
    return err;
}

t_zov_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj)
{
    return dictionary_appendattribute_frozen(d, key, attrname, 0, obj);
}

t_zov_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname, long frozen,
                                            t_object *obj)
{
    if (!d || !key || !attrname || !obj)
        return ERR_FAILED;
    t_object *attr = object_attr_get(obj, attrname);
    if (!attr)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    // A frozen read gives the value kept by a freeze, the current one when
    // the attribute is not frozen.
    t_zov_err err = frozen ? object_attr_getvalueof_frozen(obj, attrname, 0, &ac, &av)
                           : object_attr_getvalueof(obj, attrname, &ac, &av);
    if (err == ERR_NONE && ac > 0 && av) {
        if (ac > 1 || quiet_classname(attr) == _sym_attr_offset_array)
            dictionary_appendatoms_flags(d, key, ac, av, DICTIONARY_FLAG_CLONE);
        else
            dictionary_appendatom_flags(d, key, av, DICTIONARY_FLAG_CLONE);
    }
    sysmem_freeptr(av);
    return err;
}

// Removing.

t_zov_err dictionary_deleteentry(t_dictionary *d, t_symbol *key)
{
    return dictionary_deleteentry_ex(d, key, -1);
}

t_zov_err dictionary_deleteentry_ex(t_dictionary *d, t_symbol *key, long index)
{
    if (!d)
        return ERR_FAILED;
    lock_guard lock(d);
    t_atom_long slot;
    t_dictionary_entry *e = find_entry_slot(d, key, &slot);
    if (!e)
        return ERR_FAILED;
    if (index >= 0 && !entry_is_block(e)) {
        auto *aa = static_cast<t_atomarray *>(object_of_class(&e->de_value, _sym_atomarray));
        if (aa && atomarray_getsize(aa) >= 2) {
            t_atom a;
            if (atomarray_getindex(aa, index, &a) != ERR_NONE)
                return ERR_FAILED;
            atomarray_chuckindex(aa, index);
            if (a.a_type == ATOM_OBJECT && a.a_w.w_obj && (atomarray_getflags(aa) & ATOMARRAY_FLAG_OWNED) &&
                object_valid(a.a_w.w_obj))
                object_free(a.a_w.w_obj);
            return ERR_NONE;
        }
    }
    remove_entry(d, e, slot, false);
    return ERR_NONE;
}

t_zov_err dictionary_chuckentry(t_dictionary *d, t_symbol *key)
{
    if (!d)
        return ERR_FAILED;
    lock_guard lock(d);
    t_atom_long slot;
    t_dictionary_entry *e = find_entry_slot(d, key, &slot);
    if (!e)
        return ERR_FAILED;
    remove_entry(d, e, slot, true);
    return ERR_NONE;
}

t_zov_err dictionary_clear(t_dictionary *d)
{
    if (!d)
        return ERR_FAILED;
    lock_guard lock(d);
    discard_tables(d);
    // Both come back in locked mode, whatever the dictionary's mode.
    d->d_hashtab = hashtab_new_guarded(DICTIONARY_DEFAULT_SLOTS);
    if (d->d_linklist)
        linklist_readonly_guarded(d->d_linklist, 0);
    else
        d->d_linklist = linklist_new_guarded(0);
    return d->d_hashtab && d->d_linklist ? ERR_NONE : ERR_FAILED;
}

// Inspection.

long dictionary_hasentry(t_dictionary *d, t_symbol *key)
{
    if (!d)
        return 0;
    lock_guard lock(d);
    return find_entry(d, key) ? 1 : 0;
}

t_atom_long dictionary_getentrycount(t_dictionary *d)
{
    if (!d)
        return 0;
    lock_guard lock(d);
    return hashtab_getsize(d->d_hashtab);
}

t_zov_err dictionary_getkeys(t_dictionary *d, long *numkeys, t_symbol ***keys)
{
    if (!d || !numkeys || !keys)
        return ERR_FAILED;
    lock_guard lock(d);
    // Whatever the caller's variables hold, the block is always new.
    *numkeys = 0;
    *keys = nullptr;
    if (!d->d_hashtab)
        return ERR_NONE;
    return hashtab_getkeys(d->d_hashtab, numkeys, keys);
}

t_zov_err dictionary_getkeys_ordered(t_dictionary *d, long *numkeys, t_symbol ***keys)
{
    if (!d || !numkeys || !keys)
        return ERR_FAILED;
    lock_guard lock(d);
    *numkeys = 0;
    *keys = nullptr;
    // The order list holds every entry the table holds, and counts them
    // without walking every slot of the table.
    long n = d->d_hashtab && d->d_linklist ? static_cast<long>(linklist_getsize(d->d_linklist)) : 0;
    if (n == 0)
        return ERR_NONE;
    keys_rec rec{static_cast<t_symbol **>(block_new(n * static_cast<t_ptr_size>(sizeof(t_symbol *)))), n, 0};
    if (!rec.keys)
        return ERR_FAILED;
    // A list used without a lock is read in place, in the walk's order.
    linklist *ll = d->d_linklist;
    if (linklist_unlocked(ll)) {
        for (linklistelem *e = ll->l_head; e && rec.count < rec.capacity; e = e->le_next)
            if (e->le_item)
                rec.keys[rec.count++] = static_cast<t_dictionary_entry *>(e->le_item)->de_key;
    } else {
        linklist_funall(ll, fn_cast<method>(collect_key_cb), &rec);
    }
    *numkeys = rec.count;
    *keys = rec.keys;
    return ERR_NONE;
}

void dictionary_freekeys(t_dictionary *d, long numkeys, t_symbol **keys)
{
    (void)d;
    (void)numkeys;
    block_free(keys);
}

void dictionary_funall(t_dictionary *d, method fn, void *arg)
{
    if (!d || !fn)
        return;
    lock_guard lock(d);
    linklist_funall(d->d_linklist, fn, arg);
}

// Locking.

t_zov_err dictionary_readonly(t_dictionary *d, long flag)
{
    if (!d)
        return ERR_FAILED;
    if (!flag && !lock_of(d))
        return ERR_FAILED;
    lock_guard lock(d);
    hashtab_readonly(d->d_hashtab, flag);
    linklist_readonly_guarded(d->d_linklist, flag);
    d->d_locking = flag ? 0 : 1;
    return ERR_NONE;
}

t_zov_err dictionary_transaction_lock(t_dictionary *d)
{
    if (!d || !lock_of(d))
        return ERR_FAILED;
    own_lock(d)->lock();
    return ERR_NONE;
}

t_zov_err dictionary_transaction_unlock(t_dictionary *d)
{
    if (!d || !d->d_lock)
        return ERR_FAILED;
    own_lock(d)->unlock();
    return ERR_NONE;
}

// Class prototypes.

t_dictionary *dictionary_prototypefromclass(t_class *c)
{
    if (!c)
        return nullptr;
    if (auto *d = static_cast<t_dictionary *>(class_extra_lookup(c, _sym_prototype)))
        return d;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_readonly(d, 1);
    if (class_extra_storeflags(c, _sym_prototype, &d->d_obj, 0) != ERR_NONE) {
        freeobject(&d->d_obj);
        return nullptr;
    }
    return d;
}

// The classes.

void dictionary_initclass(void)
{
    if (s_dictionary_class)
        return;
    t_class *c = class_new("dictionary", fn_cast<method>(dictionary_new), fn_cast<method>(dictionary_free),
                           sizeof(dictionary_block), nullptr, ATOM_PRIVATE, 0);
    t_class *ec = class_new("dictionary_entry", fn_cast<method>(dictionary_entry_new),
                            fn_cast<method>(dictionary_entry_free), sizeof(t_dictionary_entry), nullptr,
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
        {"appendlong", fn_cast<method>(dictionary_appendlong)},
        {"appendfloat", fn_cast<method>(dictionary_appendfloat)},
        {"appendsym", fn_cast<method>(dictionary_appendsym)},
        {"appendatom", fn_cast<method>(dictionary_appendatom)},
        {"appendattribute", fn_cast<method>(dictionary_appendattribute)},
        {"appendatoms", fn_cast<method>(dictionary_appendatoms)},
        {"appendatomarray", fn_cast<method>(dictionary_appendatomarray)},
        {"appenddictionary", fn_cast<method>(dictionary_appenddictionary)},
        {"getlong", fn_cast<method>(dictionary_getlong)},
        {"getfloat", fn_cast<method>(dictionary_getfloat)},
        {"getsym", fn_cast<method>(dictionary_getsym)},
        {"getatom", fn_cast<method>(dictionary_getatom)},
        {"getattribute", fn_cast<method>(dictionary_getattribute)},
        {"getatoms", fn_cast<method>(dictionary_getatoms)},
        {"copyatoms", fn_cast<method>(dictionary_copyatoms)},
        {"getatomarray", fn_cast<method>(dictionary_getatomarray)},
        {"getdictionary", fn_cast<method>(dictionary_getdictionary)},
        {"get_ex", fn_cast<method>(dictionary_get_ex)},
        {"getentrycount", fn_cast<method>(dictionary_getentrycount)},
        {"getkeys", fn_cast<method>(dictionary_getkeys)},
        {"getorderedkeys", fn_cast<method>(dictionary_getkeys_ordered)},
        {"freekeys", fn_cast<method>(dictionary_freekeys)},
        {"deleteentry", fn_cast<method>(dictionary_deleteentry)},
        {"clear", fn_cast<method>(dictionary_clear)},
        {"funall", fn_cast<method>(dictionary_funall)},
        {"object_clone", fn_cast<method>(dictionary_clone)},
        {"newcopy", fn_cast<method>(dictionary_clone)},
        {"copyunique", fn_cast<method>(dictionary_copyunique)},
        {"readonly", fn_cast<method>(dictionary_readonly)},
        {"serializeblob", fn_cast<method>(dictionary_serializeblob)},
        {"deserializeblob", fn_cast<method>(dictionary_deserializeblob)},
        {"getvaluetext", fn_cast<method>(dictionary_getvaluetext)},
        {"compare", fn_cast<method>(dictionary_compare)},
        {"copytoclipboard", fn_cast<method>(dictionary_copytoclipboard)},
    };
    for (const entry &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_addmethod(ec, fn_cast<method>(dictionary_entry_getkey), "getkey", ATOM_PRIVATE, 0);
    class_addmethod(ec, fn_cast<method>(dictionary_entry_getvalue), "getvalue", ATOM_PRIVATE, 0);
    class_addmethod(ec, fn_cast<method>(dictionary_entry_getvalues), "getvalues", ATOM_PRIVATE, 0);

    t_symbol *nobox = gensym("nobox");
    class_register(nobox, c);
    class_register(nobox, ec);
    // Published last: dictionary_new calls this first and must find both.
    s_dictionary_entry_class = ec;
    s_dictionary_class = c;

    for (const char *name : {"atomarray", "dictionary", "dictionary_instances", "prototype", "getatoms",
                             "copyatoms", "getptr", "string", "attr_offset_array"})
        gensym(name);
    dict_compare_initclass();
}

}
