/* Object extensions: the keyed table of per-object values (patcher, box,
   scheduler, instance attributes and methods, registration data) and its
   record. External classes keep the table pointer at their class's
   extension offset, so the record layout is fixed. Valid C and C++. */
#ifndef ZOV_OBEX_H
#define ZOV_OBEX_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct hashtab;
struct linklist;

/* Flags of the extension record. 1, 2 and 4 belong to registration. */
enum e_obex_flags {
    OBEX_FLAG_AUTOSTIMULATE = 0x01, /* notifications also reach the object itself */
    OBEX_FLAG_REGISTERED = 0x02,
    OBEX_FLAG_HASCLIENTS = 0x04,
    OBEX_FLAG_PURGECLOCKS = 0x10,   /* purge the object's clocks when it is freed */
    OBEX_FLAG_PURGEQELEMS = 0x20,   /* purge its pending deferred calls when it is freed */
    OBEX_FLAG_PURGECONSOLE = 0x40,  /* purge its console rows when it is freed */
    OBEX_FLAG_FREEING = 0x100       /* the object is being freed */
};

/* The cached notify method before it has been looked up. */
#define OBEX_NOTIFY_UNRESOLVED ((method)(t_ptr_uint)74)

/* The extension record, pointed to by the last field of the extension
   table. "attributes", "#P", "#B", "time" and "#S" are answered from here. */
typedef struct _obex_record {
    t_ptr_uint flags;
    t_symbol *reg_namespace;
    t_symbol *reg_name;
    method notify;          /* OBEX_NOTIFY_UNRESOLVED in a new record */
    struct hashtab *attributes;
    t_object *patcher;
    t_object *box;
    void *time;
    int refcount;           /* atomic; 1 in a new record */
    t_object *scheduler;
    t_ptr_int servercount;
    void *servers;          /* one server, or a linklist of them from two on */
    t_object *regob;        /* the registration record */
} t_obex_record;

/* The table: null when the object has none. */
ZOV_API struct hashtab *object_obex_get(void *x);
/* 0; -1 for a null object, a class that keeps no table, or a first inlet
   that already holds one. */
ZOV_API t_zov_err object_obex_set(void *x, struct hashtab *obex);
/* Stores the table on the first inlet (a placeholder inlet when there is
   none). The third argument is ignored. */
ZOV_API t_zov_err object_obex_set_sneaky(void *x, struct hashtab *obex, void *unused);
/* A placeholder first inlet of class "obex_container" owned by the object. */
ZOV_API t_object *obex_container_new(t_object *owner);
/* The table, made when missing; null when the object cannot have one. */
ZOV_API struct hashtab *object_obex_enforce(void *x);

/* 0 with *value written, else -1 (*value null). A stored null is found. */
ZOV_API t_zov_err object_obex_lookup(void *x, t_symbol *key, t_object **value);
ZOV_API t_zov_err object_obex_lookuplong(void *x, t_symbol *key, t_atom_long *value);
ZOV_API t_zov_err object_obex_lookupsym(void *x, t_symbol *key, t_symbol **value);
/* Value flags are those of hashtab_storeflags. */
ZOV_API t_zov_err object_obex_storeflags(void *x, t_symbol *key, t_object *value, long flags);
ZOV_API t_zov_err object_obex_store(void *x, t_symbol *key, t_object *value);
ZOV_API t_zov_err object_obex_storelong(void *x, t_symbol *key, t_atom_long value);
ZOV_API t_zov_err object_obex_storesym(void *x, t_symbol *key, t_symbol *value);
/* Removes the key without freeing its value; -1 without a table. */
ZOV_API t_zov_err object_obex_chuck(void *x, t_symbol *key);
/* Sends the message out of the "dumpout" outlet. */
ZOV_API t_zov_err object_obex_dumpout(void *x, t_symbol *s, long argc, t_atom *argv);
/* Sets or clears OBEX_FLAG_PURGECLOCKS; 0 or -1. */
ZOV_API t_zov_err object_obex_needsschedpurge_set(void *x, long flag);
/* The extension part of freeing an object. */
ZOV_API void object_obex_free_internal(t_object *x);
/* Marks the object's tables read-only once the kernel has started. */
ZOV_API void obex_recursive_readonly_cb(t_object *x);

/* Instance methods: type codes end with 0. */
ZOV_API t_zov_err object_addmethod(t_object *x, method m, const char *name, ...);
ZOV_API t_zov_err object_deletemethod(t_object *x, t_symbol *s);
ZOV_API t_zov_err object_chuckmethod(t_object *x, t_symbol *s);
ZOV_API t_zov_err object_sticky(t_object *x, t_symbol *kind, t_symbol *name, t_object *attr);
ZOV_API t_zov_err object_sticky_clear(t_object *x, t_symbol *kind, t_symbol *name);

/* Nodes of doubly linked chains (class "dll"): connection lists of
   outlets and inlets. */
typedef struct _dll {
    t_object d_ob;
    struct _dll *d_next;
    struct _dll *d_prev;
    void *d_x1;   /* target */
    void *d_x2;   /* target method */
    t_ptr_int d_flags;
} t_dll;

/* A node linked after prev (or standing alone for null). */
ZOV_API t_dll *dll_new(t_dll *prev);
/* Unlinks the node from its neighbours (object_free frees it). */
ZOV_API void dll_free(t_dll *x);
/* Calls the method s on the extension value under s with three arguments. */
ZOV_API void *dll_notify(t_object *x, t_symbol *s, void *a, void *b, void *c);

ZOV_EXTERN_C_END

#endif
