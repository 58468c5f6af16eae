/* Two-way maps of pointer-sized keys: objects of the "nobox" class
   "quickmap" that keep each pair in two hash tables, so that either key
   finds the other; a numeric lookup can fall back to the nearest greater
   second key. Keys are compared by value and never owned. Valid C and C++. */
#ifndef ZOV_QUICKMAP_H
#define ZOV_QUICKMAP_H

#include "zov/hashtab.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The layout is fixed; change it only through the functions. */
typedef struct quickmap {
    t_object m_ob;
    hashtab *m_p1key; /* first key -> second key */
    hashtab *m_p2key; /* second key -> first key */
} quickmap;
typedef quickmap t_quickmap;

/* The walk state of the approximate lookup. */
typedef struct quickmap_search {
    t_atom_long target;
    t_atom_long previous;
    t_atom_long found; /* -1: none yet */
} t_quickmap_search;

/* The class; later calls do nothing. quickmap_new makes it on first use. */
ZOV_API void quickmap_initclass(void);
/* Null when the map or a table cannot be had. Freed with object_free. */
ZOV_API t_quickmap *quickmap_new(void);
/* The destructor. */
ZOV_API void quickmap_free(t_quickmap *x);

/* An existing key takes the new partner; the other table keeps the old
   partner's entry. The result of the second store. */
ZOV_API t_zov_err quickmap_add(t_quickmap *x, void *p1, void *p2);
/* Removes p1 from the first table and p2 from the second, whether or not
   they are partners. The result of the second removal. */
ZOV_API t_zov_err quickmap_drop(t_quickmap *x, void *p1, void *p2);
/* 0 and the partner, or -1 and 0; -1 without writing for a null out. */
ZOV_API t_zov_err quickmap_lookup_key1(t_quickmap *x, void *p1, void **p2);
ZOV_API t_zov_err quickmap_lookup_key2(t_quickmap *x, void *p2, void **p1);
/* 0 with the partner of p2 or, failing that, of the smallest second key
   above it (read as signed numbers), written to *p2out. -1 when there is
   none, or when p1 is null (*p2out then receives the key found). */
ZOV_API t_zov_err quickmap_lookup_key2_approximate(t_quickmap *x, void *p2, void **p1, void **p2out);
/* The sort test and walk step of the approximate lookup. */
ZOV_API long quickmap_compare_keys_numeric(t_hashtab_entry *a, t_hashtab_entry *b);
ZOV_API void *quickmap_find_p2(t_hashtab_entry *e, t_quickmap_search *search);
/* Both tables without locks (non-zero) or with them (0). */
ZOV_API void quickmap_readonly(t_quickmap *x, long flag);

ZOV_EXTERN_C_END

#endif
