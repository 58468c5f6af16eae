// Index maps: the data view's rows per section, with position -> datum one
// array access and datum -> position one hash lookup.
#include "zov/indexmap.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// The hash table and the row array point to the same record, so a row's index is updated once for
// both.
struct indexmap_item {
    long index;
    void *data;
    // Set and used up within a single indexmap_delete_multi call.
    long deletion_mark;
};

// The containers live beside the object record, which stays plain memory.
struct indexmap_state {
    std::unordered_map<void *, indexmap_item *> table;
    std::vector<indexmap_item *> items; // grown 100 slots at a time
    // The rows in use, not the length of items: slots from size on hold null.
    long size = 0;
    std::mutex lock;

    indexmap_state() { reset(); }
    ~indexmap_state() { release(); }

    void release()
    {
        for (auto &entry : table)
            delete entry.second;
        table.clear();
    }
    // Forgets the records without deleting them, so release() has to run first when there are
    // some.
    void reset()
    {
        table = {};
        table.reserve(1021);
        items.assign(100, nullptr);
        size = 0;
    }
    void grow_if_full()
    {
        // Runs before an insertion, which needs one free slot past the last row: 100 rows in 100
        // slots make it 200.
        if (size == static_cast<long>(items.size()))
            items.resize(items.size() + 100, nullptr);
    }
};

t_class *s_indexmap_class = nullptr;

}

struct _indexmap {
    t_object ob;
    // A pointer because the object's memory is allocated without running C++ constructors;
    // indexmap_new creates the state and indexmap_free deletes it.
    indexmap_state *state;
};

extern "C" {

void indexmap_initclass(void)
{
    // Repeated calls are harmless, so indexmap_new can make sure of the class each time.
    if (s_indexmap_class)
        return;
    s_indexmap_class = class_new("indexmap", fn_cast<method>(indexmap_new), fn_cast<method>(indexmap_free),
                                 sizeof(t_indexmap), nullptr, 0, 0);
    // Reached only through the stored class: no name space lists it.
}

t_indexmap *indexmap_new(void)
{
    indexmap_initclass();
    auto *x = static_cast<t_indexmap *>(object_alloc(s_indexmap_class));
    if (x)
        x->state = new indexmap_state;
    return x;
}

void indexmap_free(t_indexmap *x)
{
    if (x && x->state) {
        delete x->state;
        x->state = nullptr;
    }
}

void indexmap_clear(t_indexmap *x)
{
    if (!x)
        return;
    indexmap_state &s = *x->state;
    std::lock_guard guard(s.lock);
    s.release();
    s.reset();
}

long indexmap_append(t_indexmap *x, void *data)
{
    indexmap_insert(x, x ? indexmap_getsize(x) : 0, data);
    return 0;
}

void indexmap_insert(t_indexmap *x, long index, void *data)
{
    if (!x)
        return;
    // The record is held by a smart pointer until the array has grown, so it is freed if growing
    // throws.
    auto item = std::make_unique<indexmap_item>(indexmap_item{index, data, 0});
    indexmap_state &s = *x->state;
    std::lock_guard guard(s.lock);
    // An index out of range is pulled to the nearest end: with 3 rows, 9 becomes 3 and -2 becomes
    // 0.
    index = std::clamp(index, 0L, s.size);
    s.grow_if_full();
    indexmap_item *record = item.release();
    record->index = index;
    s.table[data] = record;
    // The ranges overlap, so the rows are moved from the last one down. Inserting at 1 among 4
    // rows moves rows 1 to 3 into slots 2 to 4, and those behind the gap are then renumbered.
    std::move_backward(s.items.begin() + index, s.items.begin() + s.size, s.items.begin() + s.size + 1);
    s.items[index] = record;
    ++s.size;
    for (long i = index; i < s.size; ++i)
        s.items[i]->index = i;
}

long indexmap_delete(t_indexmap *x, void *data)
{
    if (!x)
        return -1;
    indexmap_state &s = *x->state;
    std::lock_guard guard(s.lock);
    auto found = s.table.find(data);
    if (found == s.table.end())
        return -1;
    indexmap_item *record = found->second;
    const long i = record->index;
    s.table.erase(found);
    // Closes the gap from the front. Deleting row 1 of 5 moves rows 2 to 4 into slots 1 to 3, and
    // slot 4 is set to null.
    std::move(s.items.begin() + i + 1, s.items.begin() + s.size, s.items.begin() + i);
    --s.size;
    s.items[s.size] = nullptr;
    for (long k = i; k < s.size; ++k)
        s.items[k]->index = k;
    delete record;
    return 0;
}

void indexmap_delete_multi(t_indexmap *x, long count, void **data)
{
    if (!x || !data || count <= 0)
        return;
    indexmap_state &s = *x->state;
    std::lock_guard guard(s.lock);
    // Rows are marked first and then removed in one sweep, so the array is not shifted for each of
    // them. Unknown data is skipped, and data listed twice just gets marked twice.
    for (long k = 0; k < count; ++k) {
        auto found = s.table.find(data[k]);
        if (found != s.table.end() && found->second->index < s.size)
            found->second->deletion_mark = 1;
    }
    long w = 0;
    // w is the next slot to fill and never passes i, so no unread row is overwritten. From A, B,
    // C, D without B and D, A stays at 0, C moves to 1 and the size becomes 2.
    for (long i = 0; i < s.size; ++i) {
        indexmap_item *record = s.items[i];
        if (record->deletion_mark) {
            s.table.erase(record->data);
            delete record;
        } else {
            record->index = w;
            s.items[w++] = record;
        }
    }
    std::fill(s.items.begin() + w, s.items.begin() + s.size, nullptr);
    s.size = w;
}

// Null also comes back for a row whose datum is null, so the result alone does not prove the index
// was out of range.
void *indexmap_datafromindex(t_indexmap *x, long index)
{
    if (!x || index < 0 || index >= x->state->size)
        return nullptr;
    return x->state->items[index]->data;
}

// The index is written only on success and may be null when the caller just wants to know whether
// the datum is present.
long indexmap_indexfromdata(t_indexmap *x, void *data, long *index)
{
    if (!x)
        return ERR_FAILED;
    auto found = x->state->table.find(data);
    if (found == x->state->table.end())
        return ERR_FAILED;
    if (index)
        *index = found->second->index;
    return 0;
}

long indexmap_getsize(t_indexmap *x)
{
    return x ? x->state->size : 0;
}

void indexmap_sort(t_indexmap *x, method cmp)
{
    if (!x || !cmp)
        return;
    // The list sort is a stable merge that takes the left item whenever the
    // comparison holds: callers rely on that with "less or equal" comparisons.
    linklist *sorted = linklist_new();
    indexmap_state &s = *x->state;
    {
        std::lock_guard guard(s.lock);
        for (long i = 0; i < s.size; ++i)
            linklist_append(sorted, s.items[i]->data);
        // The comparison receives the data, not the records. It runs with the lock held, so it
        // must not insert into, delete from, clear or sort this same map.
        linklist_sort(sorted, cmp);
        long i = 0;
        for (linklistelem *e = sorted->l_head; e && i < s.size; e = e->le_next, ++i) {
            // The table leads from each datum back to its record, so sorting renumbers and
            // reorders the existing records without allocating new ones.
            indexmap_item *record = s.table[e->le_item];
            record->index = i;
            s.items[i] = record;
        }
    }
    // Disposes of the list alone; the data in it is still in use by the map.
    linklist_chuck(sorted);
}

}
