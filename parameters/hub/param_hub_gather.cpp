// Gathering the name table into ordered, indexed data, swapping it in,
// records entering and leaving the table, and pruning deleted boxes.
#include "parameters/hub/param_hub.h"
#include "parameters/hub/param_hub_listing.h"

#include "parameters/record/param_object.h"

#include "core/containers/hashtab.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/common_symbols.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Created on first use, so code that reads d->listed directly has to test it for null.
// param_hub_data_free deletes it along with the rest of the data.
param_hub_listing &members(t_param_hub_data *d)
{
    if (!d->listed)
        d->listed = new param_hub_listing;
    return *d->listed;
}

// Looked up afresh from the patcher on each call instead of being kept in the hub. Callers here
// treat a null result as "no table".
t_hashtab *name_table(t_param_hub *x)
{
    return param_hub_name_table_for(param_object_patcher_to_hashtab_name(x->patcher));
}

// An index is handed out only to numeric records that have an owner, a bogus state of 0 and
// automated visibility. The other records stay in the list without one.
bool automatable(const t_param_object *r)
{
    return r->owner && param_object_is_numeric(r) && r->parameter_bogus == 0 &&
           r->parameter_invisible == PARAM_VISIBILITY_AUTOMATED;
}

// Null when the record has no owner or the lookup stores nothing, which counted() takes as "not
// placed directly in the holder".
t_object *owner_patcher(const t_param_object *r)
{
    t_object *p = nullptr;
    if (r->owner)
        object_obex_lookup(r->owner, _sym_pound_P, &p);
    return p;
}

// A record a structural update gathers before it has been indexed: one
// placed directly in the holder waits for the next full gather.
bool counted(t_param_hub *x, const t_param_object *r, long flag)
{
    if (!automatable(r))
        return false;
    // With any flag other than 1 each automatable record counts. With flag 1, one that already has
    // an index, say 5, still counts; one at -1 counts only if its patcher is not the holder's own.
    if (flag != 1 || r->parameter_index != -1)
        return true;
    t_object *p = owner_patcher(r);
    return !p || p != x->patcher;
}

t_param_tick_set *tick_set_new(long capacity)
{
    // Cleared memory gives a tick count of zero and, for a capacity of 0, a null slot array.
    auto *s = static_cast<t_param_tick_set *>(sysmem_newptrclear(sizeof(t_param_tick_set)));
    if (!s)
        return nullptr;
    s->tick_capacity = capacity;
    if (capacity > 0)
        s->tick_slots = static_cast<t_param_tick_slot *>(
            sysmem_newptrclear(static_cast<t_ptr_size>(capacity) * sizeof(t_param_tick_slot)));
    return s;
}

void tick_set_free(t_param_tick_set *s)
{
    if (!s)
        return;
    // The slots go first because their pointer lives inside the set.
    sysmem_freeptr(s->tick_slots);
    sysmem_freeptr(s);
}

// The attached flag makes a second call do nothing, so the hub is not attached twice to one set of
// data.
void attach_data(t_param_hub *x, t_param_hub_data *d)
{
    if (d->attached)
        return;
    d->attached = 1;
    for (t_param_object *r : param_hub_records(d->records))
        object_attach_byptr(x, r);
}

void detach_data(t_param_hub *x, t_param_hub_data *d)
{
    if (!d->attached)
        return;
    d->attached = 0;
    // Records are tested with object_valid first, as one may have gone since the data was
    // gathered.
    for (t_param_object *r : param_hub_records(d->records))
        if (object_valid(r))
            object_detach_byptr(x, r);
}

// Drops the list but leaves its items alive: the name table still holds the records.
void chuck_list(t_linklist *l)
{
    if (l)
        linklist_chuck(l);
}

// Expects file_table and file_list to be null on entry, as param_hub_data_free leaves them in the
// target of a gather. Both stay null when no usable file record exists.
void gather_files(t_param_hub_data *d)
{
    d->file_count = 0;
    if (!d->records)
        return;
    for (t_param_object *r : param_hub_records(d->records)) {
        if (r->parameter_type != PARAM_TYPE_FILE || r->parameter_bogus)
            continue;
        if (!d->file_table) {
            d->file_table = hashtab_new(0);
            // The REF flag keeps the container from owning its records, so getting rid of it does
            // not free them.
            hashtab_flags(d->file_table, CONTAINER_FLAG_REF);
        }
        hashtab_store(d->file_table, r->parameter_longname, r);
        ++d->file_count;
    }
    if (d->file_table) {
        d->file_list = hashtab_tolinklist(d->file_table, nullptr);
        if (d->file_list)
            linklist_flags(d->file_list, CONTAINER_FLAG_REF);
    }
}

// Takes out every trace of a record in one set of data, but does not free the record. The listing,
// the list, the index table and the file containers hold plain pointers, so all of them have to
// let go before the record is freed.
void remove_from_data(t_param_hub_data *d, t_param_object *r)
{
    if (d->listed)
        d->listed->remove(r);
    // Searches again after each removal until the record is no longer found, so a record listed
    // more than once leaves completely.
    if (d->records)
        for (t_atom_long i; (i = linklist_objptr2index(d->records, r)) >= 0;) {
            t_atom_long n = linklist_getsize(d->records);
            linklist_chuckindex(d->records, i);
            if (d->counted) {
                // Before the swap, count is the number of records still to be indexed and must
                // shrink with them. Once index_table exists, count is its length and stays: with 4
                // slots, removing the record in slot 2 leaves 4 slots and a null in slot 2, so the
                // other records keep their indices.
                if (d->counted[i] && !d->index_table && d->count > 0)
                    --d->count;
                std::memmove(d->counted + i, d->counted + i + 1, static_cast<size_t>(n - i - 1));
            }
        }
    if (d->index_table)
        for (t_atom_long i = 0; i < d->count; ++i)
            if (d->index_table[i] == r)
                d->index_table[i] = nullptr;
    if (d->file_table && d->file_count > 0) {
        void *held = nullptr;
        // Another record may be stored under the same long name, so the key goes only if it leads
        // to this very record.
        if (hashtab_lookup(d->file_table, r->parameter_longname, &held) == ERR_NONE && held == r)
            hashtab_chuckkey(d->file_table, r->parameter_longname);
        if (d->file_list)
            linklist_chuckobject(d->file_list, r);
    }
}

// Called with tick_mutex held, as param_hub_forget_record does. A matching slot is reset to its
// empty value and no longer counted; the other slots stay where they are, since records refer to
// them by position.
void tick_set_drop(t_param_tick_set *s, t_param_object *r)
{
    if (!s)
        return;
    for (long i = 0; i < s->tick_capacity; ++i)
        if (s->tick_slots[i].record == r) {
            s->tick_slots[i] = t_param_tick_slot{};
            --s->tick_count;
        }
}

// Pruning one record: it leaves the lists and the tables, then goes.
void doprune(t_param_hub *x, t_hashtab *table, t_symbol *name)
{
    void *held = nullptr;
    if (hashtab_lookup(table, name, &held) != ERR_NONE || !held)
        return;
    auto *r = static_cast<t_param_object *>(held);
    // Only bogus states 2 and 3 are pruned; records in state 0 or 1 stay in the table.
    if (r->parameter_bogus != 2 && r->parameter_bogus != 3)
        return;
    // The order matters: the hub drops its pointers and the table its key while the record is
    // still alive, because remove_from_data reads the record's long name. The free comes last.
    param_hub_forget_record(&x->ob, r);
    hashtab_chuckkey(table, name);
    object_free(r);
}

// Predicate for linklist_findfirst, where a nonzero result ends the walk. The argument must point
// to a t_atom_long, as the local in insert_by_order does.
long order_at_least(void *item, void *order)
{
    return static_cast<t_param_object *>(item)->parameter_order >= *static_cast<t_atom_long *>(order);
}

// Before the first record of an order at least its own; without one, first
// when its order is below the first one's, else last.
void insert_by_order(t_linklist *records, t_param_object *r)
{
    void *last = nullptr;
    linklist_last(records, &last);
    if (!last || static_cast<t_param_object *>(last)->parameter_order < r->parameter_order) {
        // The walk would end without a match: only the first can decide.
        void *first = nullptr;
        // The callback accepts whatever it is given, so the walk stops at once and yields the
        // first item, or leaves null for an empty list.
        linklist_findfirst(records, &first, fn_cast<method>(+[](void *, void *) -> long { return 1; }), nullptr);
        // This matters only if the list is not in order. With orders 7, 2 and a new 5, the last is
        // below 5 and the first above it, so the record goes to the front; with 1, 2 it is
        // appended.
        if (first && r->parameter_order < static_cast<t_param_object *>(first)->parameter_order)
            linklist_insertindex(records, r, 0);
        else
            linklist_append(records, r);
        return;
    }
    void *before = nullptr;
    t_atom_long order = r->parameter_order;
    // The last record's order is at least the new one's, so a match exists and "before" is set.
    // With orders 1, 3, 3, 6 a new 3 lands ahead of both existing 3s.
    linklist_findfirst(records, &before, fn_cast<method>(order_at_least), &order);
    linklist_insertbeforeobjptr(records, r, before);
}

void attach_remotelike(t_param_hub *x, t_param_hub_data *d, bool attach)
{
    if (!d)
        return;
    // One pass covers both arrays. Data that has been freed has counts of -1 and null arrays, so
    // the inner loop does not run for it.
    for (auto [array, n] : {std::pair{d->remotes, d->remote_count}, std::pair{d->modulators, d->modulator_count}})
        for (t_atom_long i = 0; array && i < n; ++i)
            if (array[i] && object_valid(array[i])) {
                if (attach)
                    object_attach_byptr(x, array[i]);
                else
                    object_detach_byptr(x, array[i]);
            }
}

t_object *patcher_of(t_object *o)
{
    t_object *p = nullptr;
    object_obex_lookup(o, _sym_pound_P, &p);
    return p;
}

// Remote (kind 0) and modulator (kind 1) objects keep themselves in a table
// of the holder's extension; the array follows their "lastindex".
void gather_remotelike(t_param_hub *x, t_param_hub_data *target, long flag, long kind)
{
    // References into the target, so the code below serves both kinds and writes straight to the
    // right array and count.
    t_object **&array = kind == 0 ? target->remotes : target->modulators;
    t_atom_long &count = kind == 0 ? target->remote_count : target->modulator_count;
    // Set before any early return, so leaving without a new array reports no objects.
    count = 0;
    t_hashtab *table = nullptr;
    if (x->patcher)
        object_obex_lookup(x->patcher, sym(kind == 0 ? "_remote_hash" : "_modulate_hash"),
                           reinterpret_cast<t_object **>(&table));
    std::vector<t_object *> list;
    t_object **now = !x->current ? nullptr : kind == 0 ? x->current->remotes : x->current->modulators;
    t_atom_long now_count = !x->current ? 0 : kind == 0 ? x->current->remote_count : x->current->modulator_count;
    std::vector<t_object *> in_table;
    if (table) {
        linklist *all = hashtab_tolinklist(table, nullptr);
        // param_hub_records only copies pointers, so it can carry these objects too; the cast
        // turns them back into what the table holds. They are not parameter records and must not
        // be read as such.
        for (t_param_object *o : param_hub_records(all))
            in_table.push_back(reinterpret_cast<t_object *>(o));
        if (all)
            linklist_chuck(all);
    }
    // A structural update keeps the holder's own objects from the current data and takes those in
    // other patchers from the table. An object newly placed directly in the holder is in neither
    // group and waits for a full gather.
    if (flag == 1 && now) {
        for (t_atom_long i = 0; i < now_count; ++i)
            if (now[i] && patcher_of(now[i]) == x->patcher)
                list.push_back(now[i]);
        for (t_object *o : in_table)
            if (patcher_of(o) != x->patcher)
                list.push_back(o);
    } else if (table) {
        list = in_table;
    } else {
        return;
    }
    // Being stable, the sort leaves objects with equal "lastindex" in the order they were
    // collected; in a structural update that puts the holder's own ahead of the rest.
    std::stable_sort(list.begin(), list.end(), [](t_object *a, t_object *b) {
        return object_attr_getlong(a, sym("lastindex")) < object_attr_getlong(b, sym("lastindex"));
    });
    if (list.empty())
        return;
    sysmem_freeptr(array);
    array = static_cast<t_object **>(sysmem_newptrclear(static_cast<t_ptr_size>(list.size()) * sizeof(t_object *)));
    // The count is still 0 here, so a failed allocation leaves a null array that nobody walks.
    if (!array)
        return;
    std::copy(list.begin(), list.end(), array);
    count = static_cast<t_atom_long>(list.size());
}

} // namespace

// A negative count marks data that was freed and not gathered since, while 0 is a valid gather
// without automatable records and does not trigger another.
bool param_hub_ensure_current(t_param_hub *x)
{
    if (!x->current || x->current->count < 0)
        param_hub_gatherandswap(x);
    return x->current != nullptr && x->current->count >= 0;
}

// Returns a snapshot of the pointers, so callers may change the list while going through it. A
// null or empty list gives an empty vector, and the second resize cuts the result to what
// linklist_makearray reported.
std::vector<t_param_object *> param_hub_records(t_linklist *list)
{
    std::vector<t_param_object *> out;
    t_atom_long n = list ? linklist_getsize(list) : 0;
    if (n <= 0)
        return out;
    out.resize(static_cast<size_t>(n));
    n = linklist_makearray(list, reinterpret_cast<void **>(out.data()), n);
    out.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return out;
}

// Looks only at the chain the key falls into and enlarges the table once that chain holds more
// than 8 entries. A table of 101 slots becomes one of 4 * 101 + 1 = 405.
void param_hub_table_room(t_hashtab *table, t_symbol *key)
{
    if (!table || !table->h_slots)
        return;
    linklist *slot = hashtab_slot_list(table, hashtab_slot_of(table, key));
    if (slot && linklist_getsize(slot) > 8)
        hashtab_setslotcount(table, static_cast<long>(4 * table->h_slotcount + 1));
}

// Nonzero means that a may stand before b: orders 2 and 5 give 1, 5 and 2 give 0. Equal orders are
// settled by a byte comparison of the long names, so "B" comes before "a".
long param_hub_param_sort_byorder(void *a, void *b)
{
    auto *ra = static_cast<t_param_object *>(a);
    auto *rb = static_cast<t_param_object *>(b);
    if (ra->parameter_order != rb->parameter_order)
        return ra->parameter_order < rb->parameter_order;
    return std::strcmp(ra->parameter_longname->s_name, rb->parameter_longname->s_name) <= 0;
}

// Reorders the list and rebuilds the listing made from it. The index table and each
// parameter_index are untouched, so a record keeps its index even if its place in the list
// changes.
void param_hub_sort_current(t_param_hub *x)
{
    if (x->current && x->current->records) {
        linklist_sort(x->current->records, fn_cast<method>(param_hub_param_sort_byorder));
        members(x->current).rebuild(x->current->records);
    }
}

void param_hub_tick_sets_free(t_param_hub *x)
{
    tick_set_free(x->tick_a);
    tick_set_free(x->tick_b);
    // tick_current is only an alias for one of the two sets, so it is cleared along with them and
    // not freed by itself.
    x->tick_a = x->tick_b = x->tick_current = nullptr;
}

// Empties one set of data for reuse. Pass detach as true when the hub may still be attached to its
// records; param_hub_swap_data passes false, having dealt with the attachments itself.
void param_hub_data_free(t_param_hub *x, t_param_hub_data *d, bool detach)
{
    // Must come before the list goes, since detaching walks d->records.
    if (detach)
        detach_data(x, d);
    if (d->records) {
        if (x->holder_freed) {
            // The records go with the list: none of them may reach back
            // into this hub while it frees them.
            for (t_param_object *r : param_hub_records(d->records))
                if (r->hub == &x->ob)
                    param_object_forget_caches(r);
            object_free(d->records);
        } else {
            linklist_chuck(d->records);
        }
    }
    sysmem_freeptr(d->index_table);
    sysmem_freeptr(d->counted);
    delete d->listed;
    sysmem_freeptr(d->remotes);
    sysmem_freeptr(d->modulators);
    if (d->file_table)
        hashtab_chuck(d->file_table);
    chuck_list(d->file_list);
    *d = t_param_hub_data{};
    // -1 means "nothing gathered", as opposed to 0 for an empty gather. param_hub_ensure_current
    // and param_hub_swap_data both rely on the difference.
    d->count = d->remote_count = d->modulator_count = d->file_count = -1;
}

// A null or empty name prunes the whole table, a real name just that entry.
void param_hub_prunename(t_param_hub *x, t_symbol *name)
{
    t_hashtab *table = name_table(x);
    if (!table)
        return;
    if (name && name->s_name[0]) {
        doprune(x, table, name);
        return;
    }
    long n = 0;
    t_symbol **keys = nullptr;
    // The keys are copied out first, because doprune removes entries from the table during the
    // loop. The array belongs to this function and is released at the end.
    hashtab_getkeys(table, &n, &keys);
    for (long i = 0; i < n; ++i)
        doprune(x, table, keys[i]);
    sysmem_freeptr(keys);
}

// Has to run before a record is freed. It clears the focus and both sets of data, since a record
// can be in the current set and in a gathered one awaiting its swap. The tick sets are changed
// under the mutex that also guards their exchange.
void param_hub_forget_record(t_object *hub, t_param_object *r)
{
    if (!param_hub_is(hub))
        return;
    auto *x = reinterpret_cast<t_param_hub *>(hub);
    if (x->focused == r)
        x->focused = nullptr;
    remove_from_data(&x->data_a, r);
    remove_from_data(&x->data_b, r);
    systhread_mutex_lock(x->tick_mutex);
    tick_set_drop(x->tick_a, r);
    tick_set_drop(x->tick_b, r);
    systhread_mutex_unlock(x->tick_mutex);
}

// Builds the set of data that is not current and leaves x->current as it was, so the old data
// stays in use until param_hub_swap_data. Flag 0 is a full gather, flag 1 a structural update.
void param_hub_gather(t_param_hub *x, long flag)
{
    // Comes first so that deleted boxes do not get into the new list.
    param_hub_prunename(x, nullptr);
    t_param_hub_data *target = x->current == &x->data_a ? &x->data_b : &x->data_a;
    param_hub_data_free(x, target, true);
    if (t_hashtab *table = name_table(x)) {
        target->records = hashtab_tolinklist(table, nullptr);
        if (target->records)
            linklist_sort(target->records, fn_cast<method>(param_hub_param_sort_byorder));
    }
    // An empty list stands in for a missing table, so the steps below have a list to work on.
    if (!target->records)
        target->records = linklist_new();
    t_atom_long n = linklist_getsize(target->records);
    target->count = 0;
    // The swap indexes only what this gather counted.
    target->counted = n > 0 ? static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(n))) : nullptr;
    std::vector<t_param_object *> listed = param_hub_records(target->records);
    for (t_atom_long i = 0; i < static_cast<t_atom_long>(listed.size()); ++i) {
        t_param_object *r = listed[static_cast<size_t>(i)];
        // The slot is the position in the sorted list, given to uncounted records too. That is why
        // the tick sets below are sized by n and not by count.
        r->tick_slot = i;
        if (counted(x, r, flag)) {
            if (target->counted)
                target->counted[i] = 1;
            ++target->count;
        }
    }
    // Allocation and freeing both happen outside the lock, which covers just the exchange of
    // pointers. Whoever takes the mutex finds either the old sets or the new ones, not a mix.
    t_param_tick_set *a = tick_set_new(static_cast<long>(n)), *b = tick_set_new(static_cast<long>(n));
    systhread_mutex_lock(x->tick_mutex);
    t_param_tick_set *old_a = x->tick_a, *old_b = x->tick_b;
    x->tick_a = a;
    x->tick_b = b;
    x->tick_current = a;
    systhread_mutex_unlock(x->tick_mutex);
    tick_set_free(old_a);
    tick_set_free(old_b);
    // Reads the arrays of x->current for flag 1, which still exist because only the other set of
    // data was freed above.
    gather_remotelike(x, target, flag, 0);
    gather_remotelike(x, target, flag, 1);
    gather_files(target);
    // Follows the sort, so the listing is built from the final order.
    members(target).rebuild(target->records);
    target->attached = 0;
    target->index_table = nullptr;
}

void param_hub_swap_data(t_param_hub *x)
{
    t_param_hub_data *fresh = x->current == &x->data_a ? &x->data_b : &x->data_a;
    // No gather is waiting. A swap frees the old data and sets its count to -1, so a second swap
    // in a row stops here.
    if (fresh->count < 0)
        return;
    if (fresh->count > 0) {
        fresh->index_table = static_cast<t_param_object **>(
            sysmem_newptrclear(static_cast<t_ptr_size>(fresh->count) * sizeof(t_param_object *)));
        t_atom_long next = 0;
        std::vector<t_param_object *> listed = param_hub_records(fresh->records);
        // Indices are dense over the counted records: marks of 1, 0, 1 give the indices 0, -1, 1.
        // The loop ends once count indices have been handed out.
        for (t_atom_long i = 0, n = static_cast<t_atom_long>(listed.size()); i < n && next < fresh->count; ++i) {
            t_param_object *r = listed[static_cast<size_t>(i)];
            if (!fresh->counted || !fresh->counted[i]) {
                r->parameter_index = -1;
                continue;
            }
            r->parameter_index = next;
            if (fresh->index_table)
                fresh->index_table[next] = r;
            ++next;
        }
    }
    // The hub listens to the new data's records alone: records in both
    // stay attached (a detach searches the hub's list of what it listens to).
    t_param_hub_data *old = x->current;
    param_hub_listing &keep = members(fresh);
    // Both listings are needed for the comparison, so the old data can be freed only at the end.
    // With records A, B before and B, C now, A is detached, C attached and B left alone.
    if (old && old->attached) {
        param_hub_listing &had = members(old);
        for (t_param_object *r : param_hub_records(old->records))
            if (!keep.has(r) && object_valid(r))
                object_detach_byptr(x, r);
        for (t_param_object *r : param_hub_records(fresh->records))
            if (!had.has(r))
                object_attach_byptr(x, r);
        old->attached = 0;
        fresh->attached = 1;
    } else {
        // Nothing was attached before, as on a first swap, so there is nothing to compare and the
        // hub attaches to all the new records.
        attach_data(x, fresh);
    }
    // Detaching comes first, so an object found in both the old and the new arrays ends up
    // attached.
    attach_remotelike(x, old, false);
    attach_remotelike(x, fresh, true);
    // The new data becomes current before the old is freed, so x->current does not point at
    // emptied data.
    x->current = fresh;
    if (old)
        param_hub_data_free(x, old, false);
    if (x->plug_device)
        param_hub_defer_automation_states(x);
}

void param_hub_gatherandswap(t_param_hub *x)
{
    param_hub_gather(x, 0);
    param_hub_swap_data(x);
}

void param_hub_substitute_curdata(t_param_hub *x, t_param_object *old_record, t_param_object *new_record)
{
    // The new record takes the old one's place; the list stays in order and
    // in step with what its gather counted.
    t_param_hub_data *d = x->current;
    if (!d || !name_table(x) || !old_record || !new_record)
        return;
    // The index table is handled apart from the list, so the slot passes to the new record even if
    // the old one is no longer listed.
    for (t_atom_long i = 0; i < d->count; ++i)
        if (d->index_table && d->index_table[i] == old_record) {
            d->index_table[i] = new_record;
            break;
        }
    if (!members(d).has(old_record))
        return;
    // Substituting here would put the new record in the list twice, so the old one is simply
    // removed. Its index slot already holds the new record and is not cleared.
    if (members(d).has(new_record)) {
        remove_from_data(d, old_record);
        return;
    }
    if (d->records)
        linklist_substitute(d->records, old_record, new_record);
    members(d).replace(old_record, new_record, d->records);
}

// The table must already hold the record under this name; otherwise nothing happens. The record
// then replaces another, is refiled under its new name, or is inserted by order, and in each case
// is attached and announced with "param_add".
void param_hub_entry_new(t_param_hub *x, t_symbol *name)
{
    t_hashtab *table = name_table(x);
    void *held = nullptr;
    if (!table || hashtab_lookup(table, name, &held) != ERR_NONE || !param_object_is(held))
        return;
    auto *r = static_cast<t_param_object *>(held);
    if (!x->current) {
        x->current = &x->data_a;
        // Marked as attached from the start because each record entering this way is attached one
        // by one below. The next swap can then compare old and new records.
        x->current->attached = 1;
    }
    t_param_hub_data *d = x->current;
    if (!d->records)
        d->records = linklist_new();
    // The record may be listed already, under the name it had. Another
    // listed record of its name is the one the table held under it.
    param_hub_listing &listed_records = members(d);
    bool listed = listed_records.has(r);
    t_param_object *found = nullptr;
    // x->replacing counts only if it is a different record, is still listed and has the same long
    // name.
    if (t_param_object *held = x->replacing; held && held != r && listed_records.has(held) &&
                                             held->parameter_longname == r->parameter_longname)
        found = held;
    if (!found && listed) {
        found = r;
        listed_records.rename(r, d->records);
    } else if (found) {
        // Only reported: the replacement goes ahead all the same.
        if (found->parameter_bogus == 0 || found->parameter_bogus == 1)
            object_error(nullptr, "attempting to replace a non-bogus object in param_hub_add_parameter!");
        // Listed twice it would be freed twice with the list.
        while (linklist_chuckobject(d->records, r) == 0) {
        }
        listed_records.remove(r);
        linklist_substitute(d->records, found, r);
        listed_records.replace(found, r, d->records);
        // The record's former slots are emptied before it takes over the replaced one's. If it was
        // in slot 4 and replaces the record in slot 2, slot 4 becomes null and its index becomes
        // 2.
        for (t_atom_long i = 0; i < d->count; ++i)
            if (d->index_table && d->index_table[i] == r)
                d->index_table[i] = nullptr;
        for (t_atom_long i = 0; i < d->count; ++i)
            if (d->index_table && d->index_table[i] == found) {
                d->index_table[i] = r;
                r->parameter_index = i;
            }
        // The replaced record's tick slot is the one this record now holds.
        r->tick_slot = found->tick_slot;
    } else if (!found) {
        insert_by_order(d->records, r);
        listed_records.add(r, d->records);
    }
    object_attach_byptr(x, r);
    object_notify(x, sym("param_add"), r);
}

// Must be called while the table still has the entry, since the record is found through it. The
// lists and index table are not touched here; param_hub_forget_record does that.
void param_hub_entry_free(t_param_hub *x, t_symbol *name)
{
    t_hashtab *table = name_table(x);
    void *held = nullptr;
    if (table && hashtab_lookup(table, name, &held) == ERR_NONE && param_object_is(held)) {
        object_detach_byptr(x, held);
        object_notify(x, sym("param_remove"), held);
    }
}

void param_hub_delete_hash(t_param_hub *x)
{
    if (!x->patcher)
        return;
    t_object *registered = nullptr;
    // Fetched before the obex entry is chucked, as the table could not be reached through the
    // patcher afterwards.
    object_obex_lookup(x->patcher, sym("_parameter_hash"), &registered);
    object_obex_chuck(x->patcher, sym("_parameter_hash"));
    if (!registered)
        return;
    object_detach_byptr(x, registered);
    object_unregister(registered);
    t_symbol *name = param_object_patcher_to_hashtab_name(x->patcher);
    if (auto *reverse = static_cast<t_hashtab *>(name->s_thing))
        object_free(reverse);
    // The symbol outlives the table, so the pointer is cleared to keep later users of the name
    // from reaching the freed one.
    name->s_thing = nullptr;
    hashtab_chuck(reinterpret_cast<t_hashtab *>(registered));
}

// Uses an existing listing and does not build one. With unbogus set, a record in any nonzero bogus
// state is passed over.
t_param_object *param_hub_first_named(t_param_hub *x, t_symbol *name, bool unbogus)
{
    t_param_hub_data *d = x->current;
    if (!d || !d->records || !d->listed || !name)
        return nullptr;
    return d->listed->first(name, [unbogus](const t_param_object *r) { return !unbogus || !r->parameter_bogus; });
}

void param_hub_renamed(t_param_object *r)
{
    if (!r || !param_hub_is(r->hub))
        return;
    auto *x = reinterpret_cast<t_param_hub *>(r->hub);
    // Between a gather and its swap the record may be in both sets of data, so both listings are
    // told.
    for (t_param_hub_data *d : {&x->data_a, &x->data_b})
        if (d->listed && d->records)
            d->listed->rename(r, d->records);
}

// Null also comes back for an index within range whose record was removed, because
// remove_from_data empties the slot and does not close the gap.
t_param_object *param_hub_record_at(t_param_hub *x, long index)
{
    if (index < 0 || !x->current || index >= x->current->count || !x->current->index_table)
        return nullptr;
    return x->current->index_table[index];
}

extern "C" {

t_zov_err param_hub_getnamedparameter(t_object *hub, t_symbol *name, t_object **out)
{
    // Cleared before any check, so a failed call leaves null in the caller's variable.
    if (out)
        *out = nullptr;
    if (!param_hub_is(hub) || !out)
        return ERR_FAILED;
    auto *x = reinterpret_cast<t_param_hub *>(hub);
    if (!x->current || !x->current->records)
        return ERR_FAILED;
    // Bogus records are accepted here too.
    t_param_object *found = param_hub_first_named(x, name, false);
    *out = reinterpret_cast<t_object *>(found);
    return found ? ERR_NONE : ERR_FAILED;
}

long param_hub_get_param_index(t_object *hub, t_symbol *name)
{
    t_object *found = nullptr;
    param_hub_getnamedparameter(hub, name, &found);
    auto *r = reinterpret_cast<t_param_object *>(found);
    // -1 stands for an unknown name, a record that is not numeric, and a numeric one without an
    // index.
    return r && param_object_is_numeric(r) && r->parameter_index >= 0 ? static_cast<long>(r->parameter_index) : -1;
}

// Goes from the plug device to its patcher, from there to the hub holder, and reads the hub from
// the holder's obex. A missing link along the way gives null.
t_object *param_hub_get_device_hub(t_object *hub)
{
    if (!param_hub_is(hub))
        return nullptr;
    auto *x = reinterpret_cast<t_param_hub *>(hub);
    if (!x->plug_device)
        return nullptr;
    t_object *patcher = object_attr_getobj(x->plug_device, sym("patcher"));
    t_object *holder = patcher ? static_cast<t_object *>(object_method(patcher, sym("gethubholder"))) : nullptr;
    t_object *found = nullptr;
    if (holder)
        object_obex_lookup(holder, sym("_parameter_hub"), &found);
    return found;
}

}
