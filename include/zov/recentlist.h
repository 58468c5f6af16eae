/* Recent-item lists: objects of the "nobox" class "fifo", most recent item
   first, holding at most their capacity. Adding an item moves it to the
   front; the oldest leaves when the list is full. Items are pointers the
   list never owns, such as symbols. Valid C and C++. */
#ifndef ZOV_RECENTLIST_H
#define ZOV_RECENTLIST_H

#include "zov/linklist.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The layout is fixed; change it only through the functions. */
typedef struct fifo {
    t_object f_ob;
    linklist *f_list;       /* the items, newest at index 0 */
    t_atom_long f_capacity; /* items kept */
    t_atom_long f_keep;     /* 1: items that leave are unlinked, never freed */
} fifo;
typedef fifo t_fifo;

/* Flags of fifo_symbols_fromatoms. */
#define FIFO_FLAG_UNIQUE 2L   /* move an item already present instead of adding it again */
#define FIFO_FLAG_FORWARD 4L  /* the last atom ends up newest, not the first */

/* A negative capacity counts as 0. Freed with object_free. */
ZOV_API t_fifo *fifo_new(t_atom_long capacity);
/* The destructor: the items stay with their owners. */
ZOV_API void fifo_free(t_fifo *x);
ZOV_API void fifo_clear(t_fifo *x);
ZOV_API t_atom_long fifo_getitemcount(t_fifo *x);
/* 1 or 0. */
ZOV_API long fifo_contains(t_fifo *x, void *item);
/* Puts the item at the front; the item that left because the list was
   full, or null. A null item changes nothing. */
ZOV_API void *fifo_add_unique(t_fifo *x, void *item);
/* Adds the symbols of the atoms (atom_getsym), so that the first atom ends
   up newest. */
ZOV_API void fifo_symbols_fromatoms(t_fifo *x, long ac, t_atom *av, long flags);
/* The items as symbol atoms, newest first, in a new block the caller frees
   with sysmem_freeptr. An empty list leaves *ac and *av as they are; when
   no block can be had *av is null. */
ZOV_API void fifo_symbols_toatoms_newestfirst(t_fifo *x, long *ac, t_atom **av);

ZOV_EXTERN_C_END

#endif
