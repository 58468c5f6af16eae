// Keeping one output object per input name across computes.
#pragma once

#include "zov/hashtab.h"

namespace jutil {

// When the sizes differ, deletes (and frees the values of) the keys of map
// that keep lacks; keep itself is freed in every case, its values are not.
void geomlist_map_prune(t_hashtab *map, t_hashtab *keep);

} // namespace jutil
