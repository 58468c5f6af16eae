// Bringing in what freeing a batch of cold objects will read, before the
// free starts. Freeing a document object by object is a chain of cache
// misses: each part is found through the one before it. Walked here a level
// of pointers at a time over the whole batch, every miss of a level is in
// flight at once, and the free then finds its parts in the cache.
#pragma once

#include "core/object/instances/local_tls.h"
#include "zov/atom.h"

// Prefetches the parts that freeing the objects of atoms [av, av + n) will
// read: a dictionary's hash table, slot lists, their elements and entries;
// its order list's elements, entries and owned values, and so on down; an
// atom array's atoms and, when it owns them, their objects; a string's
// text; the first lines of an object of another class. Each level reads
// only what the level before prefetched. The objects belong to the caller,
// which is about to free them: nothing changes them meanwhile.
void free_prefetch_atoms(const t_atom *av, long n);

// Frees made inside the scope are of objects known to have left the caches
// (a document freed after its patcher was made from it): an owned atom
// array's objects then go a batch at a time, each batch prefetched. A free
// of objects still in the cache would only pay the walk's instructions.
extern ZOV_LOCAL_TLS constinit thread_local int t_free_prefetch_depth;

struct free_prefetch_scope {
    free_prefetch_scope() { ++t_free_prefetch_depth; }
    ~free_prefetch_scope() { --t_free_prefetch_depth; }
    free_prefetch_scope(const free_prefetch_scope &) = delete;
    free_prefetch_scope &operator=(const free_prefetch_scope &) = delete;
};

inline bool free_prefetch_wanted()
{
    return t_free_prefetch_depth > 0;
}
