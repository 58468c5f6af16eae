/* Hash tables: symbols (compared and hashed by pointer) to pointer-sized
   values, objects of the class "hashtab" with an odd number of slots, each
   slot a linked list of "hashtab_entry" objects. Stores and removals are
   announced to the table's observers. Valid C and C++. */
#ifndef ZOV_HASHTAB_H
#define ZOV_HASHTAB_H

#include "zov/linklist.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

#define HASHTAB_DEFAULT_SLOTS 59

/* Beside the freeing flags of zov/linklist.h, on a table or an entry. */
#define HASHTAB_FLAG_SILENT 0x100L           /* stores and removals are not announced */
/* Store flags, never kept in an entry. */
#define HASHTAB_STORE_APPEND 0x20000000L     /* append without looking for the key */
#define HASHTAB_STORE_NOREPLACE 0x40000000L  /* an existing key is an error */

/* The layout is fixed: the object system keeps an object's extension
   record in h_obex when the table is that object's extension table. */
typedef struct hashtab {
    object h_ob;
    t_atom_long h_slotcount;  /* odd */
    linklist **h_slots;       /* a slot's list is made by its first store; an
                                 empty table may share an array of empty slots */
    t_atom_long h_readonly;   /* slot lists are used without locking */
    t_atom_long h_flags;      /* freeing flags and HASHTAB_FLAG_SILENT */
    void *h_obex;
} hashtab;
typedef hashtab t_hashtab;

typedef struct hashtab_entry {
    object he_ob;
    symbol *he_key;           /* null is a valid key */
    void *he_value;
    t_atom_long he_flags;     /* freeing flags and HASHTAB_FLAG_SILENT */
    hashtab *he_table;        /* the owning table, or null */
} hashtab_entry;
typedef hashtab_entry t_hashtab_entry;

/* Creation, destruction and settings. A slot count of 0 or less gives 59,
   an even one is raised by one. */
ZOV_API hashtab *hashtab_new(long slotcount);
ZOV_API void hashtab_free(hashtab *x);
ZOV_API t_zov_err hashtab_chuck(hashtab *x);
ZOV_API t_zov_err hashtab_clear(hashtab *x);
ZOV_API void hashtab_readonly(hashtab *x, long readonly);
ZOV_API void hashtab_flags(hashtab *x, t_atom_long flags);
ZOV_API t_atom_long hashtab_getflags(hashtab *x);
ZOV_API t_zov_err hashtab_setslotcount(hashtab *x, long slotcount);
ZOV_API void hashtab_initclass(void);

/* Storing. */
ZOV_API t_zov_err hashtab_storeflags(hashtab *x, symbol *key, void *value, t_atom_long flags);
ZOV_API t_zov_err hashtab_store(hashtab *x, symbol *key, void *value);
ZOV_API t_zov_err hashtab_storelong(hashtab *x, symbol *key, t_atom_long value);
ZOV_API t_zov_err hashtab_storesym(hashtab *x, symbol *key, symbol *value);
ZOV_API t_zov_err hashtab_store_safe(hashtab *x, symbol *key, void *value);
ZOV_API t_zov_err hashtab_copyentry(hashtab_entry *e, hashtab *x);

/* Looking up. */
ZOV_API t_zov_err hashtab_lookup(hashtab *x, symbol *key, void **value);
ZOV_API t_zov_err hashtab_lookuplong(hashtab *x, symbol *key, t_atom_long *value);
ZOV_API t_zov_err hashtab_lookupsym(hashtab *x, symbol *key, symbol **value);
ZOV_API t_zov_err hashtab_lookupflags(hashtab *x, symbol *key, void **value, t_atom_long *flags);
ZOV_API t_zov_err hashtab_lookupentry(hashtab *x, symbol *key, hashtab_entry **entry);
ZOV_API long hashtab_hasentry(hashtab *x, symbol *key);
ZOV_API t_atom_long hashtab_getkeyflags(hashtab *x, symbol *key);
ZOV_API t_zov_err hashtab_keyflags(hashtab *x, symbol *key, t_atom_long flags);
ZOV_API t_atom_long hashtab_getsize(hashtab *x);
/* fn is long fn(void *value, void *arg), called with the slot list locked. */
ZOV_API t_zov_err hashtab_findfirst(hashtab *x, void **found, method fn, void *arg);

/* Removing. */
ZOV_API t_zov_err hashtab_delete(hashtab *x, symbol *key);
ZOV_API t_zov_err hashtab_chuckkey(hashtab *x, symbol *key);

/* Walks: callbacks run unlocked and may change the table. fn is
   void *fn(hashtab_entry *entry, void *arg) except for objfunall, whose fn
   receives the value; cmp is long cmp(hashtab_entry *a, hashtab_entry *b).
   hashtab_methodall reads seven argument words whatever the caller passed. */
ZOV_API t_zov_err hashtab_funall(hashtab *x, method fn, void *arg);
ZOV_API t_zov_err hashtab_funall_sorted(hashtab *x, method fn, void *arg, method cmp);
ZOV_API t_zov_err hashtab_funall_sorted_break(hashtab *x, method fn, void *arg, method cmp);
ZOV_API t_zov_err hashtab_methodall(hashtab *x, symbol *s, ...);
ZOV_API t_zov_err hashtab_methodall_imp(hashtab *x, symbol *s, void *p1, void *p2, void *p3, void *p4,
                                        void *p5, void *p6, void *p7);
ZOV_API t_zov_err hashtab_objfunall(hashtab *x, method fn, void *arg);

/* Conversions. An array made by hashtab_getkeys is freed with sysmem_freeptr. */
ZOV_API t_zov_err hashtab_getkeys(hashtab *x, long *count, symbol ***keys);
ZOV_API linklist *hashtab_tolinklist(hashtab *x, linklist *list);
ZOV_API linklist *hashtab_entriestolinklist(hashtab *x, linklist *list);
ZOV_API void hashtab_print(hashtab *x);

/* Entry objects. */
ZOV_API hashtab_entry *hashtab_entry_new(symbol *key, void *value);
ZOV_API void hashtab_entry_free(hashtab_entry *e);
ZOV_API void hashtab_entry_null(hashtab_entry *e);
ZOV_API void *hashtab_entry_forward(hashtab_entry *e, symbol *s, void *p1, void *p2, void *p3, void *p4,
                                    void *p5, void *p6, void *p7);
ZOV_API void hashtab_entry_objfun(hashtab_entry *e, method fn, void *arg);

ZOV_EXTERN_C_END

#endif
