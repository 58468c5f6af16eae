// The path table: slot i holds the folder record of path id -i. Entries
// are never removed; readers copy a record out under the lock and work on
// the copy.
#include "core/path/paths/pathobject.h"

#include "zov/post.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr long kFirstSlots = 1024;
constexpr long kGrowth = 512;
constexpr long kLastSlot = 32767;

std::mutex s_mutex;
t_pathobject **s_slots = nullptr;
long s_size = 0;
long s_highest = 0;
std::atomic<bool> s_full_posted{false};
// The slots of each path key, in ascending order: a record can only equal
// one with the same key, so a lookup compares those alone. Keys of table
// records never change (their text comes from a reference that does not).
std::unordered_map<t_symbol *, std::vector<long>> s_by_key;

// Called with s_mutex held.
void allocate_locked(long slots)
{
    if (slots <= s_size)
        return;
    auto **grown = new t_pathobject *[static_cast<size_t>(slots)]();
    for (long i = 0; i < s_size; ++i)
        grown[i] = s_slots[i];
    delete[] s_slots;
    s_slots = grown;
    s_size = slots;
}

short default_path()
{
    return path_defaultlist ? path_defaultlist->l_path : 0;
}

// Called with s_mutex held: the id of the first equal record, or 0. The
// record's text and key are made.
short lookup_locked(t_pathobject *po)
{
    if (po->po_id) {
        long slot = -static_cast<long>(po->po_id);
        return po->po_id < 0 && slot < s_size && s_slots[slot] ? po->po_id : 0;
    }
    auto found = s_by_key.find(po->po_key);
    if (found == s_by_key.end())
        return 0;
    for (long i : found->second)
        if (pathobject_equal(s_slots[i], po))
            return static_cast<short>(-i);
    return 0;
}

} // namespace

void path_allocate_internal(long slots)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    allocate_locked(slots);
}

void path_table_init(long slots)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_size == 0)
        allocate_locked(slots > 0 ? slots : kFirstSlots);
}

bool path_indexlookup(short path, t_pathobject *copy)
{
    if (path == 0)
        path = default_path();
    std::lock_guard<std::mutex> lock(s_mutex);
    long slot = -static_cast<long>(path);
    if (path >= 0 || slot >= s_size)
        return false;
    if (!s_slots[slot]) {
        cpost("path_indexlookup: NULL pointer at %d", static_cast<int>(slot));
        if (!s_slots[slot])
            return false;
    }
    std::memcpy(copy, s_slots[slot], sizeof *copy);
    return true;
}

short pathobject_lookup(t_pathobject *po)
{
    if (!po)
        return 0;
    // Records that lack their text get it here, before the comparisons, so
    // that table records are only ever changed under the lock.
    pathobject_maketext(po);
    std::lock_guard<std::mutex> lock(s_mutex);
    short id = lookup_locked(po);
    if (id)
        po->po_id = id;
    return id;
}

short path_newfrompathobject(t_pathobject *po)
{
    if (!po)
        return 0;
    auto *copy = new (std::nothrow) t_pathobject;
    if (!copy)
        return 0;
    pathobject_maketext(po);
    std::memcpy(copy, po, sizeof *copy);
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_size == 0)
        allocate_locked(kFirstSlots);
    // A concurrent caller may have added the same folder meanwhile.
    if (short id = lookup_locked(po)) {
        delete copy;
        po->po_id = id;
        return id;
    }
    // Entries are never removed, so every slot up to the highest is taken.
    long i = s_highest + 1;
    for (;;) {
        while (i < s_size && s_slots[i])
            ++i;
        if (i > kLastSlot) {
            delete copy;
            if (!s_full_posted.exchange(true))
                error("attempt to add too many items (%ld) to the search path", kLastSlot + 1);
            return 0;
        }
        if (i < s_size)
            break;
        allocate_locked(s_size + kGrowth);
    }
    copy->po_id = static_cast<short>(-i);
    s_slots[i] = copy;
    s_by_key[copy->po_key].push_back(i);
    po->po_id = copy->po_id;
    if (i > s_highest)
        s_highest = i;
    return copy->po_id;
}

short pathobject_genpath_pack(t_pathobject *po)
{
    if (!po)
        return 0;
    if (po->po_id)
        return po->po_id;
    if (short id = pathobject_lookup(po))
        return id;
    return path_newfrompathobject(po);
}

short pathobject_genpath_dir(t_pathobject *po)
{
    return pathobject_genpath_pack(po);
}
