/* Atom arrays: growable atom lists that are objects of the "nobox" class
   "atomarray", and the plain list copies copyatoms and cloneatoms.
   Valid C and C++. */
#ifndef ZOV_ATOMARRAY_H
#define ZOV_ATOMARRAY_H

#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

enum e_atomarray_flags {
    ATOMARRAY_FLAG_OWNED = 1, /* frees the objects of its object atoms */
    ATOMARRAY_FLAG_LOCKED = 2 /* has a reader/writer lock */
};

/* The layout is fixed; change it only through the functions. */
typedef struct atomarray {
    t_object ob;
    t_atom_long ac;          /* atoms in use */
    t_atom *av;              /* storage, null when nothing was ever stored */
    t_atom_long flags;
    t_atom_long size;        /* capacity of the storage, in atoms */
    t_systhread_rwlock lock; /* present exactly with ATOMARRAY_FLAG_LOCKED */
} atomarray;
typedef atomarray t_atomarray;

/* The class; later calls do nothing. */
ZOV_API void atomarray_init(void);

/* Creation. A null atoms pointer gives ac integer 0 atoms. Null when the
   object cannot be allocated; failed storage gives an empty array. */
ZOV_API t_atomarray *atomarray_new(long ac, t_atom *av);
ZOV_API t_atomarray *atomarray_newflags(long ac, t_atom *av, long flags);
/* The destructor: object_free calls it. */
ZOV_API void atomarray_free(t_atomarray *x);
/* Sets the flags, making or destroying the lock to match. */
ZOV_API void atomarray_flags(t_atomarray *x, long flags);
ZOV_API long atomarray_getflags(t_atomarray *x);
/* A plain copy with flags 0: objects are shared. */
ZOV_API t_atomarray *atomarray_duplicate(t_atomarray *x);
/* A copy with the source's flags and clones of its objects. */
ZOV_API t_atomarray *atomarray_clone(t_atomarray *x);
/* ERR_FAILED for a null argument or src == dst. */
ZOV_API t_zov_err atomarray_clone_to_existing(t_atomarray *src, t_atomarray *dst);

/* Whole content. The set forms return ERR_FAILED for a null array or when
   the storage cannot grow (the array is then empty). */
ZOV_API t_zov_err atomarray_setatoms(t_atomarray *x, long ac, t_atom *av);
ZOV_API t_zov_err atomarray_setatoms64(t_atomarray *x, t_atom_long ac, t_atom *av);
ZOV_API t_zov_err atomarray_setatoms_clone(t_atomarray *x, long ac, t_atom *av);
/* The selector symbol, then the atoms. */
ZOV_API t_zov_err atomarray_setatoms_gimme(t_atomarray *x, t_symbol *s, long ac, t_atom *av);
ZOV_API t_zov_err atomarray_setatoms_nolock(t_atomarray *x, long ac, t_atom *av);
/* The array's own storage, valid until the array next changes. */
ZOV_API t_zov_err atomarray_getatoms(t_atomarray *x, long *ac, t_atom **av);
ZOV_API t_zov_err atomarray_getatoms64(t_atomarray *x, t_atom_long *ac, t_atom **av);
/* A copy: into the caller's array when *ac and *av are non-zero (at most
   *ac atoms), else into a new block the caller frees (ERR_FAILED, *av null,
   for an empty array). */
ZOV_API t_zov_err atomarray_copyatoms(t_atomarray *x, long *ac, t_atom **av);
/* As atomarray_copyatoms, but a caller array that is too small is replaced
   by a new block; *alloc says whether one was made. */
ZOV_API t_zov_err atomarray_copyatoms_alloc(t_atomarray *x, long *ac, t_atom **av, char *alloc);
ZOV_API t_zov_err atomarray_cloneatoms(t_atomarray *x, long *ac, t_atom **av);
ZOV_API t_atom_long atomarray_getsize(t_atomarray *x);
/* Count 0, nothing freed, capacity kept. */
ZOV_API void atomarray_clear(t_atomarray *x);
/* Frees owned objects, then clears. */
ZOV_API void atomarray_dispose(t_atomarray *x);
ZOV_API void atomarray_dispose_nolock(t_atomarray *x);
/* Also frees the storage. */
ZOV_API void atomarray_dispose_nolock_free(t_atomarray *x);
/* Capacity of at least n; a longer content is cut to n. ERR_NO_MEMORY. */
ZOV_API t_zov_err atomarray_reserve(t_atomarray *x, t_atom_long n);
/* Storage of exactly the count. */
ZOV_API t_zov_err atomarray_shrink(t_atomarray *x);
/* Room for n atoms; without keep the content is cleared first. The count
   becomes n with setcount, or when n is below it. */
ZOV_API t_zov_err atomarray_realloc_nolock(t_atomarray *x, t_atom_long n, long setcount, long keep);

/* Single atoms and ranges. An index out of range changes nothing. */
ZOV_API t_zov_err atomarray_getindex(t_atomarray *x, t_atom_long index, t_atom *a);
/* The replaced atom's object is not freed. */
ZOV_API t_zov_err atomarray_setindex(t_atomarray *x, t_atom_long index, t_atom *a);
ZOV_API t_zov_err atomarray_setindex_nolock(t_atomarray *x, t_atom_long index, t_atom *a);
ZOV_API t_zov_err atomarray_appendatom(t_atomarray *x, t_atom *a);
ZOV_API t_zov_err atomarray_appendatoms(t_atomarray *x, t_atom_long ac, t_atom *av);
ZOV_API t_zov_err atomarray_appendatoms_nolock(t_atomarray *x, t_atom_long ac, t_atom *av);
ZOV_API t_zov_err atomarray_prependatom(t_atomarray *x, t_atom *a);
ZOV_API t_zov_err atomarray_prependatoms(t_atomarray *x, t_atom_long ac, t_atom *av);
ZOV_API t_zov_err atomarray_prependatoms_nolock(t_atomarray *x, t_atom_long ac, t_atom *av);
/* Before the atom at index, 0 to the count. */
ZOV_API t_zov_err atomarray_insertatom_atindex(t_atomarray *x, t_atom_long index, t_atom *a);
ZOV_API t_zov_err atomarray_insertatom_atindex_nolock(t_atomarray *x, t_atom_long index, t_atom *a);
/* Removes without freeing the object. */
ZOV_API void atomarray_chuckindex(t_atomarray *x, t_atom_long index);
/* Removes and frees the object, owned or not. */
ZOV_API void atomarray_disposeindex(t_atomarray *x, t_atom_long index);
ZOV_API void atomarray_deleteindex_nolock(t_atomarray *x, t_atom_long index, long freeobj);
/* Moves atoms by one place within the count: a negative direction toward
   the front over the atom at index, a positive one toward the back over
   the last atom. */
ZOV_API t_zov_err atomarray_shift(t_atomarray *x, t_atom_long index, long direction);
/* Calls fun(atom pointer, arg) for each atom; the lock is released while
   the function runs. */
ZOV_API t_zov_err atomarray_funall(t_atomarray *x, method fun, void *arg);

/* The lock calls return the lock, or null when the array has none. */
ZOV_API t_systhread_rwlock atomarray_rdlock(t_atomarray *x);
ZOV_API void atomarray_rdunlock(t_atomarray *x);
ZOV_API t_systhread_rwlock atomarray_wrlock(t_atomarray *x);
ZOV_API void atomarray_wrunlock(t_atomarray *x);

/* JSON text in a new block; *textlen is its length without the terminator. */
ZOV_API t_zov_err atomarray_getvaluetext(t_atomarray *x, long *textlen, char **text);
/* The same text in a handle the caller owns. */
ZOV_API t_zov_err atomarray_serializeblob(t_atomarray *x, t_handle *h);
/* Takes the content of a JSON array; unchanged otherwise. */
ZOV_API t_zov_err atomarray_deserializeblob(t_atomarray *x, long len, const char *text);

/* Plain list copies: into the caller's array when *outac and *outav are
   non-zero, else into a new block of exactly ac atoms (ERR_FAILED for 0). */
ZOV_API t_zov_err copyatoms(long ac, t_atom *av, long *outac, t_atom **outav);
/* The same, with clones of the objects; one that cannot be cloned is shared. */
ZOV_API t_zov_err cloneatoms(long ac, t_atom *av, long *outac, t_atom **outav);

ZOV_EXTERN_C_END

#endif
