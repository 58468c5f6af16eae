/* Index maps: an ordered sequence of opaque pointer-sized data that answers
   "which datum stands at a position" and "at which position stands a datum"
   in constant time. Changing operations hold the map's (non-recursive) lock;
   the readers take none. Valid C and C++. */
#ifndef ZOV_INDEXMAP_H
#define ZOV_INDEXMAP_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _indexmap t_indexmap;

ZOV_API void indexmap_initclass(void);
ZOV_API t_indexmap *indexmap_new(void);
ZOV_API void indexmap_free(t_indexmap *x);
ZOV_API void indexmap_clear(t_indexmap *x);
/* 0. */
ZOV_API long indexmap_append(t_indexmap *x, void *data);
/* The position lies between 0 and the size inclusive (callers clamp). */
ZOV_API void indexmap_insert(t_indexmap *x, long index, void *data);
/* 0, or -1 when the datum is not in the map. */
ZOV_API long indexmap_delete(t_indexmap *x, void *data);
ZOV_API void indexmap_delete_multi(t_indexmap *x, long count, void **data);
/* Null for a position outside the map. */
ZOV_API void *indexmap_datafromindex(t_indexmap *x, long index);
/* 0 and the position, or a non-zero "not found" leaving *index alone. */
ZOV_API long indexmap_indexfromdata(t_indexmap *x, void *data, long *index);
ZOV_API long indexmap_getsize(t_indexmap *x);
/* cmp(a, b) non-zero when a goes first; equal data keep their order. It must
   not change the same map. */
ZOV_API void indexmap_sort(t_indexmap *x, method cmp);

ZOV_EXTERN_C_END

#endif
