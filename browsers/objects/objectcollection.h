// Object collections: per-user lists of recently used object texts and
// classes, one collection per class name space and kind ("newobj",
// "message"), saved under "objectcollection" in the simple preferences.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void objectcollection_initclass(void);
ZOV_API t_object *objectcollection_new(t_symbol *name_space, t_symbol *kind);
ZOV_API t_object *objectcollection_lookup(t_symbol *name_space, t_symbol *kind);
ZOV_API void objectcollection_addtext(t_symbol *name_space, t_symbol *kind, t_symbol *listkey, t_symbol *text);
ZOV_API void objectcollection_addobject(t_symbol *name_space, t_symbol *listkey, t_object *box);
// 1 when the list changed.
ZOV_API long objectcollection_insert_limited(t_object *collection, t_symbol *listkey, t_symbol *value);
// Newest first; a new block the caller frees, none (count 0) when empty.
ZOV_API void objectcollection_itemsforkind(t_symbol *name_space, t_symbol *kind, t_symbol *listkey, long *count,
                                           t_symbol ***items);
ZOV_API void objectcollection_save(void);
ZOV_API void objectcollection_restore(void);

}
