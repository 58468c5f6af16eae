/*
 * Keeps one record per symbol in a process-wide table and hands the same record to every caller
 * naming that symbol, counting the holders. A mutex covers the table and the lifetime of records,
 * while each record's own read-write lock covers its atoms. A caller acquires first, stores and
 * copies while it holds its reference, and releases last.
 */
#include "objects/control/value_binding.h"

#include "zov/systhread.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

struct value_binding {
    t_symbol *name;
    std::atomic<long> refcount{0};
    t_systhread_rwlock lock = nullptr;
    std::vector<t_atom> value;
};

namespace {

// Taking and dropping bindings is rare (object creation and freeing).
std::mutex s_table_mutex;
std::unordered_map<t_symbol *, value_binding *> &table()
{
    static auto *t = new std::unordered_map<t_symbol *, value_binding *>;
    return *t;
}

}

value_binding *value_binding_acquire(t_symbol *name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> guard(s_table_mutex);
    // The lookup inserts a null entry for a new name and b refers to that slot, so assigning b
    // fills the table and a failed allocation has to erase the entry.
    value_binding *&b = table()[name];
    if (!b) {
        b = new (std::nothrow) value_binding;
        if (!b) {
            table().erase(name);
            return nullptr;
        }
        b->name = name;
        systhread_rwlock_new(&b->lock, 1);
    }
    b->refcount.fetch_add(1, std::memory_order_acq_rel);
    return b;
}

void value_binding_release(value_binding *b)
{
    if (!b)
        return;
    // Held from the decrement to the erase, so no acquire can find a record whose last reference
    // is gone.
    std::lock_guard<std::mutex> guard(s_table_mutex);
    if (b->refcount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    table().erase(b->name);
    systhread_rwlock_free(b->lock);
    delete b;
}

t_symbol *value_binding_name(const value_binding *b)
{
    return b ? b->name : nullptr;
}

void value_binding_store(value_binding *b, long ac, const t_atom *av)
{
    if (!b)
        return;
    systhread_rwlock_wrlock(b->lock);
    // A count of 0 or less leaves an empty value.
    if (static_cast<long>(b->value.size()) != ac) {
        std::vector<t_atom> fresh(static_cast<size_t>(ac > 0 ? ac : 0));
        b->value.swap(fresh);
    }
    for (long i = 0; i < ac; ++i)
        b->value[static_cast<size_t>(i)] = av[i];
    systhread_rwlock_wrunlock(b->lock);
}

long value_binding_copy(value_binding *b, t_atom *out, long room)
{
    if (!b)
        return 0;
    systhread_rwlock_rdlock(b->lock);
    const auto n = static_cast<long>(b->value.size());
    if (out && n <= room)
        std::copy(b->value.begin(), b->value.end(), out);
    systhread_rwlock_rdunlock(b->lock);
    return n;
}

void value_binding_dblclick(value_binding *)
{
}
