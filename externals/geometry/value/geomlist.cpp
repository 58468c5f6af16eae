/*
 * Removes from one table the keys that another lacks, collecting them in a first pass and deleting
 * them in a second.
 */
#include "externals/geometry/value/geomlist.h"

#include "zov/sysmem.h"

#include <vector>

namespace jutil {

void geomlist_map_prune(t_hashtab *map, t_hashtab *keep)
{
    // With a, b, c in map and a, c in keep, the sizes are 3 and 2, so b goes.
    if (map && keep && hashtab_getsize(map) != hashtab_getsize(keep)) {
        long count = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(map, &count, &keys);
        // Collected first: deleting while walking the keys would change them.
        std::vector<t_symbol *> gone;
        for (long i = 0; i < count; ++i)
            if (!hashtab_hasentry(keep, keys[i]))
                gone.push_back(keys[i]);
        if (keys)
            sysmem_freeptr(keys);
        for (t_symbol *key : gone)
            hashtab_delete(map, key);
    }
    if (keep)
        hashtab_chuck(keep);
}

} // namespace jutil
