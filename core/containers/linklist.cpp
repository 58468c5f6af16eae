// Linked lists: a doubly linked chain of element records, locked per list,
// with walks that call out unlocked and defer removals until they end.
#include "core/containers/linklist.h"

#include "core/containers/light_mutex.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/rand.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <new>

namespace zov_linklist {

t_class *list_class;

}

namespace {

using zov_linklist::list_class;

using walk_fn = void *(*)(void *, void *);
using test_fn = long (*)(void *, void *);
using cmp_fn = long (*)(void *, void *);

constexpr t_atom_long kNeverFreed = CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA;
constexpr t_atom_long kNoMessages = CONTAINER_FLAG_DATA | CONTAINER_FLAG_MEMORY;

// Fields read or written outside the writer side: the count (read
// unlocked), the walk depth (all threads), and the cache and walk element
// (stored under the reader side, which several threads may hold).
int32_t walkdepth(linklist *x)
{
    return linklist_walkdepth(x);
}

void walkdepth_add(linklist *x, int32_t d)
{
    std::atomic_ref<int32_t>(x->l_walkdepth).fetch_add(d);
}

t_atom_long count_get(linklist *x)
{
    return linklist_count(x);
}

void count_set(linklist *x, t_atom_long n)
{
    std::atomic_ref<t_atom_long>(x->l_count).store(n, std::memory_order_relaxed);
}

linklistelem *cache_get(linklist *x)
{
    return std::atomic_ref<linklistelem *>(x->l_cache).load(std::memory_order_relaxed);
}

void cache_set(linklist *x, linklistelem *e)
{
    std::atomic_ref<linklistelem *>(x->l_cache).store(e, std::memory_order_relaxed);
}

linklistelem *walkelem_get(linklist *x)
{
    return std::atomic_ref<linklistelem *>(x->l_walkelem).load(std::memory_order_relaxed);
}

void walkelem_set(linklist *x, linklistelem *e)
{
    std::atomic_ref<linklistelem *>(x->l_walkelem).store(e, std::memory_order_relaxed);
}

// A mutex list keeps its mutex in its own block, after the record: making
// and freeing the list then costs no allocation for it.
using list_mutex = zov_containers::light_mutex;

struct list_block {
    linklist list;
    list_mutex mutex;
};
static_assert(offsetof(list_block, list) == 0);

// The side of the list's lock one operation holds. It remembers what it
// took, so a change of the readonly flag meanwhile cannot unbalance it.
class list_lock {
public:
    explicit list_lock(linklist *x) : x_(x) {}
    ~list_lock() { unlock(); }
    list_lock(const list_lock &) = delete;
    list_lock &operator=(const list_lock &) = delete;

    void read() { take(false); }
    void write() { take(true); }

    // Most lists hold nothing (guarded or read-only) or a mutex: those are
    // tested first.
    void unlock()
    {
        if (held_ == held::none)
            return;
        if (held_ == held::mutex)
            static_cast<list_mutex *>(lock_)->unlock();
        else if (held_ == held::read)
            systhread_rwlock_rdunlock(lock_);
        else
            systhread_rwlock_wrunlock(lock_);
        held_ = held::none;
    }

private:
    enum class held { none, mutex, read, write };

    void take(bool writer)
    {
        void *lock = x_->l_lock;
        if (!lock)
            return;
        if (x_->l_locktype == LINKLIST_LOCK_MUTEX) {
            if (x_->l_readonly)
                return;
            static_cast<list_mutex *>(lock)->lock();
            held_ = held::mutex;
        } else if (x_->l_locktype == LINKLIST_LOCK_RWLOCK) {
            if (writer) {
                systhread_rwlock_wrlock(lock);
                held_ = held::write;
            } else {
                systhread_rwlock_rdlock(lock);
                held_ = held::read;
            }
        } else {
            return;
        }
        lock_ = lock;
    }

    linklist *x_;
    held held_ = held::none;
    void *lock_ = nullptr;
};

list_mutex *own_mutex(linklist *x)
{
    return &reinterpret_cast<list_block *>(x)->mutex;
}

void lock_create(linklist *x)
{
    void *lock = nullptr;
    if (x->l_locktype == LINKLIST_LOCK_MUTEX) {
        lock = new (own_mutex(x)) list_mutex;
    } else if (x->l_locktype == LINKLIST_LOCK_RWLOCK) {
        if (systhread_rwlock_new(&lock, SYSTHREAD_RWLOCK_NORMAL) != 0)
            lock = nullptr;
    }
    x->l_lock = lock;
}

void lock_destroy(linklist *x)
{
    if (!x->l_lock)
        return;
    if (x->l_locktype == LINKLIST_LOCK_MUTEX)
        own_mutex(x)->~list_mutex();
    else if (x->l_locktype == LINKLIST_LOCK_RWLOCK)
        systhread_rwlock_free(x->l_lock);
    x->l_lock = nullptr;
}

linklist *list_new(long locktype, long readonly)
{
    linklist *x = zov_linklist::list_alloc(locktype, readonly);
    if (x && !(locktype == LINKLIST_LOCK_MUTEX && readonly))
        lock_create(x);
    return x;
}

linklistelem *elem_new(void *item)
{
    auto *e = static_cast<linklistelem *>(block_new(sizeof(linklistelem)));
    if (!e)
        return nullptr;
    e->le_item = item;
    e->le_next = nullptr;
    e->le_prev = nullptr;
    e->le_flags = 0;
    e->le_removed = 0;
    return e;
}

void free_item(void *item, t_atom_long listflags, t_atom_long elemflags)
{
    t_atom_long flags = listflags | elemflags;
    if (!item || (flags & kNeverFreed))
        return;
    if (flags & CONTAINER_FLAG_MEMORY)
        sysmem_freeptr(item);
    else
        freeobject(static_cast<t_object *>(item));
}

// The whole chain, taken off the list, which is left empty and unmarked;
// the writer side is held and no walk runs.
linklistelem *detach_all(linklist *x)
{
    linklistelem *chain = x->l_head;
    x->l_head = nullptr;
    x->l_tail = nullptr;
    cache_set(x, nullptr);
    walkelem_set(x, nullptr);
    count_set(x, 0);
    x->l_pending = 0;
    return chain;
}

// linklist_clear, inline in linklist_free: every list freed is cleared.
[[gnu::always_inline]] inline void clear_items(linklist *x)
{
    t_atom_long listflags;
    linklistelem *chain;
    // A container's inner list has no lock, and no walk runs while it goes.
    if (!x->l_lock && walkdepth(x) == 0) [[likely]] {
        listflags = x->l_flags;
        chain = detach_all(x);
    } else {
        list_lock lock(x);
        lock.write();
        listflags = x->l_flags;
        if (walkdepth(x) != 0) {
            // A running walk holds an element of this chain as its next
            // step: the elements wait for the sweep, their items go now.
            for (linklistelem *e = x->l_head; e; e = e->le_next) {
                void *item = e->le_item;
                e->le_item = nullptr;
                e->le_removed = 1;
                free_item(item, listflags, e->le_flags);
            }
            x->l_pending = 1;
            return;
        }
        chain = detach_all(x);
        // Items are freed outside the lock, so their destructors may use the list.
    }
    linklistelem *next;
    for (linklistelem *e = chain; e; e = next) {
        next = e->le_next;
        free_item(e->le_item, listflags, e->le_flags);
        block_free(e);
    }
}

// A removal waits when a walk may still step onto the element: always
// while walks run, except for the element that the only running walk is
// visiting (that walk took its successor already). With nested walks an
// outer walk may hold the element as its next step, so it waits too.
bool must_defer(linklist *x, linklistelem *e)
{
    int32_t depth = walkdepth(x);
    return depth != 0 && !(depth == 1 && walkelem_get(x) == e);
}

// Takes the element out of the chain; the count stays.
[[gnu::always_inline]] inline void detach(linklist *x, linklistelem *e)
{
    if (e->le_prev)
        e->le_prev->le_next = e->le_next;
    else
        x->l_head = e->le_next;
    if (e->le_next)
        e->le_next->le_prev = e->le_prev;
    else
        x->l_tail = e->le_prev;
    e->le_next = nullptr;
    e->le_prev = nullptr;
}

// In line: every removal comes here.
[[gnu::always_inline]] inline void unlink_elem(linklist *x, linklistelem *e)
{
    detach(x, e);
    count_set(x, count_get(x) - 1);
    if (cache_get(x) == e)
        cache_set(x, nullptr);
}

void link_tail(linklist *x, linklistelem *e)
{
    e->le_next = nullptr;
    e->le_prev = x->l_tail;
    if (x->l_tail)
        x->l_tail->le_next = e;
    else
        x->l_head = e;
    x->l_tail = e;
}

void link_before(linklist *x, linklistelem *ref, linklistelem *e)
{
    e->le_next = ref;
    e->le_prev = ref->le_prev;
    if (ref->le_prev)
        ref->le_prev->le_next = e;
    else
        x->l_head = e;
    ref->le_prev = e;
}

void link_after(linklist *x, linklistelem *ref, linklistelem *e)
{
    e->le_prev = ref;
    e->le_next = ref->le_next;
    if (ref->le_next)
        ref->le_next->le_prev = e;
    else
        x->l_tail = e;
    ref->le_next = e;
}

// The count includes marked elements, so it is the chain's length: an index
// in the back half is reached from the tail.
linklistelem *elem_at(linklist *x, t_atom_long index)
{
    if (index < 0)
        return nullptr;
    const t_atom_long count = count_get(x);
    if (index >= count)
        return nullptr;
    if (index > count / 2) {
        linklistelem *e = x->l_tail;
        for (t_atom_long i = count - 1; e && i > index; --i)
            e = e->le_prev;
        return e;
    }
    linklistelem *e = x->l_head;
    for (t_atom_long i = 0; e && i < index; ++i)
        e = e->le_next;
    return e;
}

t_atom_long index_of(linklist *x, void *item)
{
    if (!item)
        return -1;
    t_atom_long i = 0;
    for (linklistelem *e = x->l_head; e; e = e->le_next, ++i)
        if (e->le_item == item)
            return i;
    return -1;
}

// Search by item: the cached element when it holds the item, else the
// first element from the head that does.
linklistelem *find_item(linklist *x, void *item)
{
    if (!item)
        return nullptr;
    linklistelem *c = cache_get(x);
    if (c && c->le_item == item)
        return c;
    for (linklistelem *e = x->l_head; e; e = e->le_next)
        if (e->le_item == item)
            return e;
    return nullptr;
}

// Drops the elements that carry the removed mark; the writer side is held
// and no walk runs.
void sweep(linklist *x)
{
    x->l_pending = 0;
    linklistelem *next;
    for (linklistelem *e = x->l_head; e; e = next) {
        next = e->le_next;
        if (!e->le_removed)
            continue;
        if (count_get(x) > 0)
            unlink_elem(x, e);
        linklistelem_free(x, e);
    }
}

// The walk: the lock is released around every call, the next element is
// taken before it, and removals made meanwhile are swept by the last walk
// to end. call(item, element flags) answers a pointer-sized value.
template <class Call>
t_atom_long walk(linklist *x, bool stop, Call &&call)
{
    list_lock lock(x);
    lock.read();
    linklistelem *saved = walkelem_get(x);
    walkdepth_add(x, 1);
    t_atom_long stopped = 0;
    linklistelem *next;
    for (linklistelem *e = x->l_head; e; e = next) {
        next = e->le_next;
        walkelem_set(x, e);
        void *item = e->le_item;
        if (!item)
            continue;
        t_atom_long elemflags = e->le_flags;
        lock.unlock();
        void *answer = call(item, elemflags);
        lock.read();
        if (stop && answer) {
            stopped = 1;
            break;
        }
    }
    walkelem_set(x, saved);
    lock.unlock();
    walkdepth_add(x, -1);
    lock.write();
    if (x->l_pending && walkdepth(x) == 0)
        sweep(x);
    return stopped;
}

// Takes e out, or marks it for the sweep while a walk may step onto it;
// with owned its item is freed after the lock is let go. The writer side
// is held. Whether it left the chain now.
[[gnu::always_inline]] inline bool remove_elem(linklist *x, list_lock &lock, linklistelem *e, bool owned)
{
    void *item = e->le_item;
    t_atom_long listflags = x->l_flags;
    t_atom_long elemflags = e->le_flags;
    bool now = !must_defer(x, e);
    if (!now) {
        e->le_item = nullptr;
        if (!owned)
            e->le_flags |= CONTAINER_FLAG_DATA;
        e->le_removed = 1;
        x->l_pending = 1;
    } else {
        unlink_elem(x, e);
        block_free(e);
    }
    lock.unlock();
    if (owned)
        free_item(item, listflags, elemflags);
    return now;
}

t_atom_long remove_index(linklist *x, t_atom_long index, bool owned)
{
    if (!x)
        return -1;
    list_lock lock(x);
    lock.write();
    linklistelem *e = elem_at(x, index);
    if (!e)
        return -1;
    return remove_elem(x, lock, e, owned) ? index : -1;
}

// The element holding item, first from the head or, for a list whose items
// each appear once, from the tail; one search under the writer side.
long remove_item(linklist *x, void *item, bool owned, bool from_tail)
{
    if (!x || !item)
        return -1;
    list_lock lock(x);
    lock.write();
    linklistelem *e = from_tail ? x->l_tail : x->l_head;
    while (e && e->le_item != item)
        e = from_tail ? e->le_prev : e->le_next;
    if (!e)
        return -1;
    remove_elem(x, lock, e, owned);
    return 0;
}

}

void linklist_deleteelem_unlocked(linklist *x, linklistelem *e)
{
    // Takes nothing: the list needs no lock.
    list_lock lock(x);
    remove_elem(x, lock, e, true);
}

namespace {

t_atom_long make_array(linklist *x, t_atom_long limit, void **items, atom *atoms)
{
    if (!x || (!items && !atoms))
        return -1;
    list_lock lock(x);
    lock.read();
    if (!x->l_head)
        return -1;
    t_atom_long n = 0;
    for (linklistelem *e = x->l_head; e && n < limit; e = e->le_next) {
        if (!e->le_item)
            continue;
        if (items)
            items[n] = e->le_item;
        else
            atom_setobj(atoms + n, e->le_item);
        ++n;
    }
    return n;
}

linklistelem *insert_near(linklist *x, void *item, void *ref, bool after)
{
    if (!x || !ref)
        return nullptr;
    linklistelem *e = elem_new(item);
    if (!e)
        return nullptr;
    list_lock lock(x);
    lock.write();
    linklistelem *r = find_item(x, ref);
    if (!r) {
        lock.unlock();
        block_free(e);
        return nullptr;
    }
    if (after)
        link_after(x, r, e);
    else
        link_before(x, r, e);
    count_set(x, count_get(x) + 1);
    return e;
}

linklistelem *move_near(linklist *x, void *item, void *ref, bool after)
{
    if (!x || !item || !ref)
        return nullptr;
    list_lock lock(x);
    lock.write();
    linklistelem *e = find_item(x, item);
    linklistelem *r = find_item(x, ref);
    if (!e || !r)
        return nullptr;
    if (e == r)
        return e;
    detach(x, e);
    if (after)
        link_after(x, r, e);
    else
        link_before(x, r, e);
    return e;
}

t_atom_long neighbour(linklist *x, void *item, void **out, bool forward)
{
    if (!x || !out)
        return 0;
    list_lock lock(x);
    lock.read();
    linklistelem *e = find_item(x, item);
    linklistelem *n = e ? (forward ? e->le_next : e->le_prev) : nullptr;
    *out = n ? n->le_item : nullptr;
    cache_set(x, n);
    return 0;
}

}

t_class *linklist_getclass()
{
    return list_class;
}

extern "C" {

// Creation and destruction.

linklist *linklist_new(void)
{
    return list_new(LINKLIST_LOCK_MUTEX, 0);
}

linklist *linklist_new_locktype(long locktype)
{
    return list_new(locktype, 0);
}

linklist *linklist_new_readonly(long readonly)
{
    return list_new(LINKLIST_LOCK_MUTEX, readonly);
}

}

void linklist_readonly_guarded(linklist *x, long readonly)
{
    if (x && x->l_lock)
        linklist_readonly(x, readonly);
    else if (x)
        x->l_readonly = readonly;
}

t_atom_long linklist_find_hashkey_locked(linklist *x, hashtab_entry **found, symbol *key)
{
    // An empty list has nothing to find: a table's store into a fresh slot
    // takes no lock for its search. The count is read as a lock-free
    // value; a search that raced an append missed it either way.
    if (count_get(x) == 0)
        return -1;
    // Most locked lists are the slot lists of tables, with a mutex: it is
    // taken and released directly, the one it took released.
    if (x->l_locktype == LINKLIST_LOCK_MUTEX) [[likely]] {
        auto *m = static_cast<list_mutex *>(x->l_lock);
        m->lock();
        t_atom_long i = linklist_find_hashkey(x, found, key);
        m->unlock();
        return i;
    }
    list_lock lock(x);
    lock.read();
    return linklist_find_hashkey(x, found, key);
}

linklistelem *linklist_takechain(linklist *x)
{
    if (walkdepth(x) != 0 || x->l_pending)
        return nullptr;
    linklistelem *chain = x->l_head;
    x->l_head = nullptr;
    x->l_tail = nullptr;
    cache_set(x, nullptr);
    count_set(x, 0);
    return chain;
}

void linklist_appendelem(linklist *x, linklistelem *e)
{
    link_tail(x, e);
    count_set(x, count_get(x) + 1);
}

extern "C" {

void linklist_free(linklist *x)
{
    if (!x)
        return;
    clear_items(x);
    lock_destroy(x);
}

void linklist_chuck(linklist *x)
{
    if (!x)
        return;
    {
        list_lock lock(x);
        lock.write();
        linklistelem *next;
        for (linklistelem *e = x->l_head; e; e = next) {
            next = e->le_next;
            e->le_item = nullptr;
            if (must_defer(x, e)) {
                e->le_removed = 1;
                x->l_pending = 1;
            } else {
                unlink_elem(x, e);
                block_free(e);
            }
        }
    }
    freeobject(&x->l_ob);
}

// Settings and queries.

void linklist_readonly(linklist *x, long readonly)
{
    if (!x)
        return;
    list_lock lock(x);
    lock.write();
    x->l_readonly = readonly;
    if (!readonly && !x->l_lock)
        lock_create(x);
}

void linklist_flags(linklist *x, t_atom_long flags)
{
    if (!x)
        return;
    list_lock lock(x);
    lock.write();
    x->l_flags = flags;
}

t_atom_long linklist_getflags(linklist *x)
{
    if (!x)
        return 0;
    list_lock lock(x);
    lock.read();
    return x->l_flags;
}

t_atom_long linklist_objptrflags(linklist *x, void *item, t_atom_long flags)
{
    if (!x)
        return 0;
    list_lock lock(x);
    lock.write();
    if (linklistelem *e = find_item(x, item))
        e->le_flags = flags;
    return 0;
}

t_atom_long linklist_getobjptrflags(linklist *x, void *item)
{
    if (!x)
        return 0;
    list_lock lock(x);
    lock.read();
    linklistelem *e = find_item(x, item);
    return e ? e->le_flags : 0;
}

t_atom_long linklist_getsize(linklist *x)
{
    return x ? count_get(x) : 0;
}

long linklist_isiterating(linklist *x)
{
    return x ? walkdepth(x) : 0;
}

// Adding.

t_atom_long linklist_append(linklist *x, void *item)
{
    if (!x)
        return -1;
    // A list without a lock of its own (a container's inner list, guarded
    // by its holder) needs none of the lock's bookkeeping.
    if (!x->l_lock) [[likely]] {
        if (!linklist_link_new(x, item))
            return -1;
        t_atom_long n = count_get(x) + 1;
        count_set(x, n);
        return n;
    }
    // The element is made before the lock is taken, to keep it short.
    linklistelem *e = elem_new(item);
    if (!e)
        return -1;
    list_lock lock(x);
    lock.write();
    link_tail(x, e);
    t_atom_long n = count_get(x) + 1;
    count_set(x, n);
    return n;
}

t_atom_long linklist_insertindex(linklist *x, void *item, t_atom_long index)
{
    if (!x)
        return -1;
    linklistelem *e = elem_new(item);
    if (!e)
        return -1;
    list_lock lock(x);
    lock.write();
    t_atom_long count = count_get(x);
    t_atom_long result;
    if (index <= 0 || !x->l_head) {
        if (x->l_head)
            link_before(x, x->l_head, e);
        else
            link_tail(x, e);
        result = 0;
    } else if (index >= count) {
        // The index of the element it now follows, as callers expect.
        link_tail(x, e);
        result = count - 1;
    } else {
        link_before(x, elem_at(x, index), e);
        result = index;
    }
    count_set(x, count + 1);
    return result;
}

t_atom_long linklist_insert_sorted(linklist *x, void *item, method cmp)
{
    if (!x || !cmp)
        return -1;
    linklistelem *e = elem_new(item);
    if (!e)
        return -1;
    auto compare = fn_cast<cmp_fn>(cmp);
    list_lock lock(x);
    lock.write();
    t_atom_long pos = 0;
    linklistelem *c = x->l_head;
    for (; c; c = c->le_next, ++pos)
        if (c->le_item && compare(item, c->le_item))
            break;
    if (c)
        link_before(x, c, e);
    else
        link_tail(x, e);
    count_set(x, count_get(x) + 1);
    return pos;
}

linklistelem *linklist_insertafterobjptr(linklist *x, void *item, void *after)
{
    return insert_near(x, item, after, true);
}

linklistelem *linklist_insertbeforeobjptr(linklist *x, void *item, void *before)
{
    return insert_near(x, item, before, false);
}

void linklist_append_unique(linklist *x, void *item)
{
    if (!x)
        return;
    list_lock lock(x);
    lock.write();
    if (item && find_item(x, item))
        return;
    if (linklist_link_new(x, item))
        count_set(x, count_get(x) + 1);
}

// Reading.

void *linklist_getindex(linklist *x, t_atom_long index)
{
    if (!x)
        return nullptr;
    list_lock lock(x);
    lock.read();
    if (index < 0 || index >= count_get(x))
        return nullptr;
    linklistelem *e = elem_at(x, index);
    return e ? e->le_item : nullptr;
}

t_atom_long linklist_objptr2index(linklist *x, void *item)
{
    if (!x)
        return -1;
    list_lock lock(x);
    lock.read();
    return index_of(x, item);
}

linklistelem *linklist_objptr2nodeptr(linklist *x, void *item)
{
    if (!x)
        return nullptr;
    list_lock lock(x);
    lock.read();
    return find_item(x, item);
}

t_atom_long linklist_next(linklist *x, void *item, void **next)
{
    return neighbour(x, item, next, true);
}

t_atom_long linklist_prev(linklist *x, void *item, void **prev)
{
    return neighbour(x, item, prev, false);
}

t_atom_long linklist_last(linklist *x, void **item)
{
    if (!x || !item)
        return 0;
    list_lock lock(x);
    lock.read();
    linklistelem *t = x->l_tail;
    *item = t ? t->le_item : nullptr;
    cache_set(x, t);
    return 0;
}

t_atom_long linklist_makearray(linklist *x, void **array, t_atom_long limit)
{
    return array ? make_array(x, limit, array, nullptr) : -1;
}

t_atom_long linklist_makeatomarray(linklist *x, t_atom_long limit, atom *atoms)
{
    return atoms ? make_array(x, limit, nullptr, atoms) : -1;
}

// Walks and searches.

t_atom_long linklist_funall_imp(linklist *x, method fn, void *arg, long stop)
{
    if (!x || !fn)
        return 0;
    auto call = fn_cast<walk_fn>(fn);
    return walk(x, stop != 0, [&](void *item, t_atom_long) { return call(item, arg); });
}

t_atom_long linklist_funall(linklist *x, method fn, void *arg)
{
    linklist_funall_imp(x, fn, arg, 0);
    return 0;
}

t_atom_long linklist_funall_break(linklist *x, method fn, void *arg)
{
    return linklist_funall_imp(x, fn, arg, 1);
}

void linklist_methodall_imp(linklist *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                            void *p6, void *p7, void *p8)
{
    if (!x || (x->l_flags & kNoMessages))
        return;
    walk(x, false, [&](void *item, t_atom_long elemflags) -> void * {
        if (elemflags & kNoMessages)
            return nullptr;
        return object_method_imp(item, s, p1, p2, p3, p4, p5, p6, p7, p8);
    });
}

void linklist_methodall(linklist *x, symbol *s, ...)
{
    void *p[8];
    va_list args;
    va_start(args, s);
    for (void *&v : p)
        v = va_arg(args, void *);
    va_end(args);
    linklist_methodall_imp(x, s, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

void *linklist_methodindex_imp(linklist *x, t_atom_long index, symbol *s, void *p1, void *p2, void *p3,
                               void *p4, void *p5, void *p6, void *p7)
{
    if (!x || (x->l_flags & kNoMessages))
        return nullptr;
    void *item = nullptr;
    t_atom_long elemflags = 0;
    {
        list_lock lock(x);
        lock.read();
        if (linklistelem *e = elem_at(x, index)) {
            item = e->le_item;
            elemflags = e->le_flags;
        }
    }
    if (!item || (elemflags & kNoMessages))
        return nullptr;
    return object_method_imp(item, s, p1, p2, p3, p4, p5, p6, p7, nullptr);
}

void *linklist_methodindex(linklist *x, t_atom_long index, symbol *s, ...)
{
    void *p[7];
    va_list args;
    va_start(args, s);
    for (void *&v : p)
        v = va_arg(args, void *);
    va_end(args);
    return linklist_methodindex_imp(x, index, s, p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
}

void *linklist_funindex(linklist *x, t_atom_long index, method fn, void *arg)
{
    if (!x || !fn)
        return nullptr;
    void *item = nullptr;
    {
        list_lock lock(x);
        lock.read();
        if (linklistelem *e = elem_at(x, index))
            item = e->le_item;
    }
    return item ? fn_cast<walk_fn>(fn)(item, arg) : nullptr;
}

t_atom_long linklist_findfirst(linklist *x, void **found, method fn, void *arg)
{
    if (found)
        *found = nullptr;
    if (!x || !fn)
        return -1;
    auto test = fn_cast<test_fn>(fn);
    list_lock lock(x);
    lock.read();
    t_atom_long i = 0;
    for (linklistelem *e = x->l_head; e; e = e->le_next, ++i) {
        if (e->le_item && test(e->le_item, arg)) {
            if (found)
                *found = e->le_item;
            return i;
        }
    }
    return -1;
}

void linklist_findall(linklist *x, linklist **found, method fn, void *arg)
{
    if (!found)
        return;
    *found = nullptr;
    if (!x || !fn)
        return;
    auto test = fn_cast<test_fn>(fn);
    list_lock lock(x);
    lock.read();
    for (linklistelem *e = x->l_head; e; e = e->le_next) {
        if (!e->le_item || !test(e->le_item, arg))
            continue;
        if (!*found && !(*found = linklist_new()))
            return;
        linklist_append(*found, e->le_item);
    }
}

namespace {


} // namespace

// Every hash-table look-up walks a slot list here; a list that takes no
// lock (read-only, or made without one) is walked without the guard.
t_atom_long linklist_findfirst_hashkey(linklist *x, hashtab_entry **found, symbol *key)
{
    if (found)
        *found = nullptr;
    if (!x)
        return -1;
    if (linklist_unlocked(x))
        return linklist_find_hashkey(x, found, key);
    return linklist_find_hashkey_locked(x, found, key);
}

long linklist_match(void *a, void *b)
{
    return a == b;
}

long linklist_issorted(linklist *x, method cmp)
{
    if (!x)
        return 1;
    if (!cmp)
        return 0;
    auto compare = fn_cast<cmp_fn>(cmp);
    list_lock lock(x);
    lock.read();
    for (linklistelem *e = x->l_head; e && e->le_next; e = e->le_next)
        if (!compare(e->le_item, e->le_next->le_item))
            return 0;
    return 1;
}

void linklist_prune(linklist *x, method fn, void *arg, long flags)
{
    if (!x || !fn)
        return;
    auto test = fn_cast<test_fn>(fn);
    list_lock lock(x);
    lock.write();
    linklistelem *saved = walkelem_get(x);
    walkdepth_add(x, 1);
    linklistelem *next;
    for (linklistelem *e = x->l_head; e; e = next) {
        next = e->le_next;
        void *item = e->le_item;
        if (!item)
            continue;
        // No walk element while the test runs: a removal of this element
        // by the test waits, so the element stays valid for the step below.
        walkelem_set(x, nullptr);
        lock.unlock();
        long remove = test(item, arg);
        lock.write();
        walkelem_set(x, e);
        if (!remove || e->le_removed)
            continue;
        item = e->le_item;
        t_atom_long listflags = x->l_flags;
        t_atom_long elemflags = e->le_flags;
        bool release = !must_defer(x, e);
        e->le_item = nullptr;
        if (release) {
            unlink_elem(x, e);
        } else {
            e->le_removed = 1;
            x->l_pending = 1;
        }
        lock.unlock();
        if (!(flags & 1))
            free_item(item, listflags, elemflags);
        if (release)
            block_free(e);
        lock.write();
    }
    walkelem_set(x, saved);
    lock.unlock();
    walkdepth_add(x, -1);
    lock.write();
    if (x->l_pending && walkdepth(x) == 0)
        sweep(x);
}

// Removing.

t_atom_long linklist_chuckindex(linklist *x, t_atom_long index)
{
    return remove_index(x, index, false);
}

t_atom_long linklist_deleteindex(linklist *x, t_atom_long index)
{
    return remove_index(x, index, true);
}

long linklist_chuckobject(linklist *x, void *item)
{
    return remove_item(x, item, false, false);
}

long linklist_deleteobject(linklist *x, void *item)
{
    return remove_item(x, item, true, false);
}

void linklist_clear(linklist *x)
{
    if (x)
        clear_items(x);
}

t_atom_long linklist_removenode(linklist *x, linklistelem *elem)
{
    if (!x || !elem)
        return -1;
    list_lock lock(x);
    lock.write();
    if (count_get(x) < 1)
        return -1;
    unlink_elem(x, elem);
    return count_get(x);
}

t_atom_long linklist_chuckptr(linklist *x, linklistelem *elem)
{
    if (!x || !elem)
        return -1;
    t_atom_long result = must_defer(x, elem) ? -1 : linklist_removenode(x, elem);
    elem->le_item = nullptr;
    linklistelem_free(x, elem);
    return result;
}

void linklistelem_free(linklist *x, linklistelem *elem)
{
    if (!x || !elem)
        return;
    if (cache_get(x) == elem)
        cache_set(x, nullptr);
    free_item(elem->le_item, x->l_flags, elem->le_flags);
    elem->le_item = nullptr;
    if (must_defer(x, elem)) {
        elem->le_removed = 1;
        x->l_pending = 1;
    } else {
        block_free(elem);
    }
}

// Reordering.

void linklist_reverse(linklist *x)
{
    if (!x)
        return;
    list_lock lock(x);
    lock.write();
    for (linklistelem *e = x->l_head; e; e = e->le_prev) {
        linklistelem *t = e->le_next;
        e->le_next = e->le_prev;
        e->le_prev = t;
    }
    linklistelem *t = x->l_head;
    x->l_head = x->l_tail;
    x->l_tail = t;
}

void linklist_rotate(linklist *x, t_atom_long n)
{
    if (!x)
        return;
    list_lock lock(x);
    lock.write();
    t_atom_long count = count_get(x);
    if (count <= 1 || !x->l_head || x->l_head == x->l_tail)
        return;
    // Whole turns change nothing.
    n %= count;
    for (; n > 0; --n) {
        linklistelem *t = x->l_tail;
        detach(x, t);
        link_before(x, x->l_head, t);
    }
    for (; n < 0; ++n) {
        linklistelem *h = x->l_head;
        detach(x, h);
        link_tail(x, h);
    }
}

void linklist_shuffle(linklist *x)
{
    t_atom_long count = linklist_getsize(x);
    for (t_atom_long i = 0; i < count; ++i)
        linklist_swap(x, i, rerand() % count);
}

void linklist_swap(linklist *x, t_atom_long a, t_atom_long b)
{
    if (!x || a < 0 || b < 0)
        return;
    list_lock lock(x);
    lock.write();
    linklistelem *ea = nullptr;
    linklistelem *eb = nullptr;
    t_atom_long i = 0;
    for (linklistelem *e = x->l_head; e && !(ea && eb); e = e->le_next, ++i) {
        if (i == a)
            ea = e;
        if (i == b)
            eb = e;
    }
    if (!ea || !eb)
        return;
    void *t = ea->le_item;
    ea->le_item = eb->le_item;
    eb->le_item = t;
}

linklistelem *linklist_moveafterobjptr(linklist *x, void *item, void *after)
{
    return move_near(x, item, after, true);
}

linklistelem *linklist_movebeforeobjptr(linklist *x, void *item, void *before)
{
    return move_near(x, item, before, false);
}

t_atom_long linklist_substitute(linklist *x, void *olditem, void *newitem)
{
    if (!x)
        return 0;
    linklistelem *e = linklist_objptr2nodeptr(x, olditem);
    if (e)
        e->le_item = newitem;
    return 0;
}

// Bottom-up merge sort of the chain in place: runs of k elements are
// merged pairwise, k doubling, until one merge covers the whole chain.
void linklist_sort(linklist *x, method cmp)
{
    if (!x || !cmp)
        return;
    auto compare = fn_cast<cmp_fn>(cmp);
    list_lock lock(x);
    lock.write();
    if (!x->l_head || count_get(x) == 0)
        return;
    t_atom_long k = 1;
    t_atom_long merges;
    do {
        linklistelem *p = x->l_head;
        x->l_head = nullptr;
        x->l_tail = nullptr;
        merges = 0;
        while (p) {
            ++merges;
            linklistelem *q = p;
            t_atom_long psize = 0;
            for (t_atom_long i = 0; i < k && q; ++i) {
                ++psize;
                q = q->le_next;
            }
            t_atom_long qsize = k;
            while (psize > 0 || (qsize > 0 && q)) {
                linklistelem *e;
                if (psize == 0) {
                    e = q;
                    q = q->le_next;
                    --qsize;
                } else if (qsize == 0 || !q || compare(p->le_item, q->le_item)) {
                    e = p;
                    p = p->le_next;
                    --psize;
                } else {
                    e = q;
                    q = q->le_next;
                    --qsize;
                }
                e->le_prev = x->l_tail;
                if (x->l_tail)
                    x->l_tail->le_next = e;
                else
                    x->l_head = e;
                x->l_tail = e;
            }
            p = q;
        }
        x->l_tail->le_next = nullptr;
        k *= 2;
    } while (merges > 1);
}

// The class.

void linklist_initclass(void)
{
    if (list_class)
        return;
    t_class *c = class_new("linklist", fn_cast<method>(linklist_new),
                           fn_cast<method>(linklist_free), sizeof(list_block), nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    c->c_flags |= CLASS_FLAG_NOCLEAR;
    struct entry {
        const char *name;
        method fn;
    };
    const entry methods[] = {
        {"chuck", fn_cast<method>(linklist_chuck)},
        {"chuckindex", fn_cast<method>(linklist_chuckindex)},
        {"getsize", fn_cast<method>(linklist_getsize)},
        {"getindex", fn_cast<method>(linklist_getindex)},
        {"objptr2index", fn_cast<method>(linklist_objptr2index)},
        {"append", fn_cast<method>(linklist_append)},
        {"insert", fn_cast<method>(linklist_insertindex)},
        {"delete", fn_cast<method>(linklist_deleteindex)},
        {"clear", fn_cast<method>(linklist_clear)},
        {"makearray", fn_cast<method>(linklist_makearray)},
        {"reverse", fn_cast<method>(linklist_reverse)},
        {"rotate", fn_cast<method>(linklist_rotate)},
        {"shuffle", fn_cast<method>(linklist_shuffle)},
        {"swap", fn_cast<method>(linklist_swap)},
        {"findfirst", fn_cast<method>(linklist_findfirst)},
        {"findall", fn_cast<method>(linklist_findall)},
        {"methodall", fn_cast<method>(linklist_methodall)},
        {"methodindex", fn_cast<method>(linklist_methodindex)},
        {"sort", fn_cast<method>(linklist_sort)},
        {"funall", fn_cast<method>(linklist_funall)},
        {"funallsafe", fn_cast<method>(linklist_funall)},
        {"funall_break", fn_cast<method>(linklist_funall_break)},
        {"funindex", fn_cast<method>(linklist_funindex)},
        {"substitute", fn_cast<method>(linklist_substitute)},
        {"prev", fn_cast<method>(linklist_prev)},
        {"next", fn_cast<method>(linklist_next)},
        {"last", fn_cast<method>(linklist_last)},
        {"readonly", fn_cast<method>(linklist_readonly)},
        {"flags", fn_cast<method>(linklist_flags)},
        {"getflags", fn_cast<method>(linklist_getflags)},
        {"objptrflags", fn_cast<method>(linklist_objptrflags)},
        {"getobjptrflags", fn_cast<method>(linklist_getobjptrflags)},
        {"isiterating", fn_cast<method>(linklist_isiterating)},
        {"append_unique", fn_cast<method>(linklist_append_unique)},
    };
    for (const entry &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    list_class = c;
}

}

namespace {

// remove_item from the tail; a list made without a lock (a dictionary's
// ordered list) is searched and changed with no lock side to take.
[[gnu::always_inline]] inline long remove_unique(linklist *x, void *item, bool owned)
{
    if (!x || !item || x->l_lock)
        return remove_item(x, item, owned, true);
    linklistelem *e = x->l_tail;
    while (e && e->le_item != item)
        e = e->le_prev;
    if (!e)
        return -1;
    list_lock none(x);
    remove_elem(x, none, e, owned);
    return 0;
}

}

long linklist_chuckobject_unique(linklist *x, void *item)
{
    return remove_unique(x, item, false);
}

long linklist_deleteobject_unique(linklist *x, void *item)
{
    return remove_unique(x, item, true);
}
