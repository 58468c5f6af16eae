/* Linked lists: ordered chains of pointer-sized items, objects of the class
   "linklist". A list locks itself (a mutex, a reader-writer lock or nothing),
   lets walks run their callbacks unlocked and defers removals made meanwhile
   until the last walk ends. Valid C and C++. */
#ifndef ZOV_LINKLIST_H
#define ZOV_LINKLIST_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct hashtab_entry;

/* Freeing flags, one meaning in every container (list items, hash-table
   values, dictionary entries). An item is freed only when neither the
   container's nor the element's flags hold 1 or 2; 4 then frees it as a
   memory block, else it is freed as an object. */
enum e_container_flags {
    CONTAINER_FLAG_OBJ = 0,    /* objects owned by the container: freeobject */
    CONTAINER_FLAG_REF = 1,    /* objects referred to: never freed */
    CONTAINER_FLAG_DATA = 2,   /* plain values in a pointer: never freed, never sent messages */
    CONTAINER_FLAG_MEMORY = 4  /* memory blocks it owns: sysmem_freeptr, never sent messages */
};

/* Lock kinds; any other value means no lock. */
enum e_linklist_locktype {
    LINKLIST_LOCK_MUTEX = 0,
    LINKLIST_LOCK_RWLOCK = 1,
    LINKLIST_LOCK_NONE = 2
};

typedef struct linklistelem {
    void *le_item;                 /* null items are skipped by walks and searches */
    struct linklistelem *le_next;
    struct linklistelem *le_prev;
    t_atom_long le_flags;          /* item-freeing flags of this element */
    t_atom_long le_removed;        /* waiting for the running walks to end */
} linklistelem;
typedef linklistelem t_linklistelem;

/* The layout is fixed; read and change it only through the functions. */
typedef struct linklist {
    object l_ob;
    t_atom_long l_count;           /* marked elements included */
    linklistelem *l_head;
    linklistelem *l_tail;
    t_atom_long l_readonly;        /* a mutex list is used without its mutex */
    void *l_lock;                  /* mutex or reader-writer lock, or null */
    linklistelem *l_cache;         /* last element found by next, prev or last */
    t_atom_long l_flags;           /* item-freeing flags */
    linklistelem *l_walkelem;      /* element handed to a walk's callback */
    int32_t l_walkdepth;           /* walks running on all threads (atomic) */
    t_atom_long l_pending;         /* some element carries the removed mark */
    t_atom_long l_locktype;
} linklist;
typedef linklist t_linklist;

/* Callbacks are passed as `method` and called with exact types:
   walks         void *fn(void *item, void *arg)  (funall_break stops on non-zero)
   tests         long fn(void *item, void *arg)   (findfirst, findall, prune)
   comparisons   long cmp(void *a, void *b)       (sort, insert_sorted, issorted) */

/* Creation and destruction. */
ZOV_API linklist *linklist_new(void);
ZOV_API linklist *linklist_new_locktype(long locktype);
ZOV_API linklist *linklist_new_readonly(long readonly);
ZOV_API void linklist_free(linklist *x);
ZOV_API void linklist_chuck(linklist *x);
ZOV_API void linklist_initclass(void);

/* Settings and queries. */
ZOV_API void linklist_readonly(linklist *x, long readonly);
ZOV_API void linklist_flags(linklist *x, t_atom_long flags);
ZOV_API t_atom_long linklist_getflags(linklist *x);
ZOV_API t_atom_long linklist_objptrflags(linklist *x, void *item, t_atom_long flags);
ZOV_API t_atom_long linklist_getobjptrflags(linklist *x, void *item);
ZOV_API t_atom_long linklist_getsize(linklist *x);
ZOV_API long linklist_isiterating(linklist *x);

/* Adding. */
ZOV_API t_atom_long linklist_append(linklist *x, void *item);
ZOV_API t_atom_long linklist_insertindex(linklist *x, void *item, t_atom_long index);
ZOV_API t_atom_long linklist_insert_sorted(linklist *x, void *item, method cmp);
ZOV_API linklistelem *linklist_insertafterobjptr(linklist *x, void *item, void *after);
ZOV_API linklistelem *linklist_insertbeforeobjptr(linklist *x, void *item, void *before);
ZOV_API void linklist_append_unique(linklist *x, void *item);

/* Reading. */
ZOV_API void *linklist_getindex(linklist *x, t_atom_long index);
ZOV_API t_atom_long linklist_objptr2index(linklist *x, void *item);
ZOV_API linklistelem *linklist_objptr2nodeptr(linklist *x, void *item);
ZOV_API t_atom_long linklist_next(linklist *x, void *item, void **next);
ZOV_API t_atom_long linklist_prev(linklist *x, void *item, void **prev);
ZOV_API t_atom_long linklist_last(linklist *x, void **item);
ZOV_API t_atom_long linklist_makearray(linklist *x, void **array, t_atom_long limit);
ZOV_API t_atom_long linklist_makeatomarray(linklist *x, t_atom_long limit, atom *atoms);

/* Walks and searches. The variadic message calls read all their argument
   words whatever the caller passed; callers that know their count use the
   _imp forms. */
ZOV_API t_atom_long linklist_funall(linklist *x, method fn, void *arg);
ZOV_API t_atom_long linklist_funall_break(linklist *x, method fn, void *arg);
ZOV_API t_atom_long linklist_funall_imp(linklist *x, method fn, void *arg, long stop);
ZOV_API void linklist_methodall(linklist *x, symbol *s, ...);
ZOV_API void linklist_methodall_imp(linklist *x, symbol *s, void *p1, void *p2, void *p3, void *p4,
                                    void *p5, void *p6, void *p7, void *p8);
ZOV_API void *linklist_methodindex(linklist *x, t_atom_long index, symbol *s, ...);
ZOV_API void *linklist_methodindex_imp(linklist *x, t_atom_long index, symbol *s, void *p1, void *p2,
                                       void *p3, void *p4, void *p5, void *p6, void *p7);
ZOV_API void *linklist_funindex(linklist *x, t_atom_long index, method fn, void *arg);
ZOV_API t_atom_long linklist_findfirst(linklist *x, void **found, method fn, void *arg);
ZOV_API void linklist_findall(linklist *x, linklist **found, method fn, void *arg);
ZOV_API t_atom_long linklist_findfirst_hashkey(linklist *x, struct hashtab_entry **found, symbol *key);
ZOV_API long linklist_match(void *a, void *b);
ZOV_API long linklist_issorted(linklist *x, method cmp);
/* Bit 0 of flags keeps the removed items. */
ZOV_API void linklist_prune(linklist *x, method fn, void *arg, long flags);

/* Removing. */
ZOV_API t_atom_long linklist_chuckindex(linklist *x, t_atom_long index);
ZOV_API t_atom_long linklist_deleteindex(linklist *x, t_atom_long index);
ZOV_API long linklist_chuckobject(linklist *x, void *item);
ZOV_API long linklist_deleteobject(linklist *x, void *item);
ZOV_API void linklist_clear(linklist *x);
ZOV_API t_atom_long linklist_removenode(linklist *x, linklistelem *elem);
ZOV_API t_atom_long linklist_chuckptr(linklist *x, linklistelem *elem);
ZOV_API void linklistelem_free(linklist *x, linklistelem *elem);

/* Reordering. */
ZOV_API void linklist_reverse(linklist *x);
ZOV_API void linklist_rotate(linklist *x, t_atom_long n);
ZOV_API void linklist_shuffle(linklist *x);
ZOV_API void linklist_swap(linklist *x, t_atom_long a, t_atom_long b);
ZOV_API linklistelem *linklist_moveafterobjptr(linklist *x, void *item, void *after);
ZOV_API linklistelem *linklist_movebeforeobjptr(linklist *x, void *item, void *before);
ZOV_API t_atom_long linklist_substitute(linklist *x, void *olditem, void *newitem);
ZOV_API void linklist_sort(linklist *x, method cmp);

ZOV_EXTERN_C_END

#endif
