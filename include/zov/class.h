/* The class registry: class records, method entries, method objects, name
   spaces and class-registration hooks. External code reads and writes some
   fields of the class record directly, so its layout is fixed. Valid C. */
#ifndef ZOV_CLASS_H
#define ZOV_CLASS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct hashtab;

typedef struct zovclass {
    symbol *c_sym;                 /* class name */
    void *c_reserved;
    method c_freefun;              /* destructor, may be null */
    t_ptr_int c_size;              /* instance size, header included */
    char c_small;                  /* compact: no inlet and outlet heads */
    char c_noinlet;
    symbol *c_filename;
    messlist *c_newmess;           /* constructor entry */
    method c_menufun;
    t_ptr_uint c_flags;
    t_ptr_int c_messcount;         /* entries, header and closing entry included */
    messlist *c_messlist;
    struct hashtab *c_attributes;
    struct hashtab *c_extra;
    t_ptr_int c_obexoffset;
    struct hashtab *c_methods;     /* method objects by selector; filled at the first read (class_extra_lookup) */
    method c_attr_gethook;
    method c_attr_gettargethook;
    method c_attr_getnameshook;
    struct zovclass *c_superclass;
} zovclass;
typedef zovclass t_class;

/* Tag of the header entry of a kernel-made method list ('obex'). */
#define ZOV_MESSLIST_OBEX_TAG 0x6f626578LL

/* Class flags. */
enum e_class_flags {
    CLASS_FLAG_BOX = 0x00000001L,              /* registered under "box" */
    CLASS_FLAG_NEWDICTIONARY = 0x00000004L,    /* constructor takes one dictionary */
    CLASS_FLAG_METHODTABLE_ONLY = 0x00000008L, /* new methods go into the method table only */
    CLASS_FLAG_UIOBJECT = 0x00000010L,
    CLASS_FLAG_ALIAS = 0x00000020L,            /* alias or copy of another class */
    CLASS_FLAG_MULTITOUCH = 0x00000040L,
    CLASS_FLAG_STDARGS_ALL = 0x00000080L,      /* "stdargs" receives attribute arguments too */
    CLASS_FLAG_NOCLEAR = 0x00000100L,          /* object_alloc leaves instances uncleared */
    CLASS_FLAG_NOATTRIBUTES = 0x00010000L,     /* attribute names are not messages */
    CLASS_FLAG_PARAMETER = 0x00040000L,        /* instances get a parameter record */
    CLASS_FLAG_INSTANCE_METHODS = 0x00100000L  /* some instance has methods of its own */
};

/* A method object: an ordinary object whose body is one method entry. */
typedef struct _method_object {
    t_object ob;
    messlist messlist_entry;
} t_method_object;

/* Making classes and methods. Type codes end with 0. */
ZOV_API t_class *class_new(const char *name, const method mnew, const method mfree, long size,
                           const method mmenu, short type, ...);
ZOV_API t_zov_err class_addmethod(t_class *c, const method m, const char *name, ...);
/* As class_addmethod, but into the method list even under CLASS_FLAG_METHODTABLE_ONLY. */
ZOV_API t_zov_err class_replacemethod(t_class *c, const method m, const char *name, ...);
ZOV_API t_object *class_getmethod_object(t_class *c, t_symbol *s);

/* Registering and finding. A null name space means "nobox". */
ZOV_API t_zov_err class_register(t_symbol *name_space, t_class *c);
ZOV_API t_zov_err class_doregister(t_symbol *name_space, t_class *c);
ZOV_API t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);
ZOV_API t_zov_err class_alias(t_class *c, t_symbol *aliasname);
ZOV_API t_zov_err class_copy(t_symbol *src_name_space, t_symbol *src_classname, t_symbol *dst_name_space,
                             t_symbol *dst_classname);
ZOV_API struct hashtab *class_namespace_fromsym(t_symbol *name_space);
/* The caller frees *kv with sysmem_freeptr. */
ZOV_API t_zov_err class_namespace_getclassnames(t_symbol *name_space, long *kc, t_symbol ***kv);
ZOV_API long class_symcompare_casefree(t_class **pc, const char *text);
ZOV_API t_symbol *class_nameget(t_class *c);
ZOV_API t_symbol *class_namespace(t_class *c);

/* Extras, flags and fields. */
ZOV_API t_zov_err class_extra_store(t_class *c, t_symbol *key, t_object *value);
ZOV_API t_zov_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *value, long flags);
ZOV_API void *class_extra_lookup(t_class *c, t_symbol *key);
ZOV_API void class_obexoffset_set(t_class *c, long offset);
ZOV_API long class_obexoffset_get(t_class *c);
ZOV_API long class_is_box(t_class *c);
ZOV_API long class_is_ui(t_class *c);
ZOV_API long class_is_multitouch(t_class *c);
ZOV_API void class_set_ui(t_class *c);
ZOV_API void class_set_multitouch(t_class *c);
ZOV_API long class_clonable(t_class *c);

/* Stock method functions; method_false also marks a method as absent. */
ZOV_API long method_true(void *x);
ZOV_API long method_false(void *x);

/* Sticky declarations, adornments, transforms, dump wrappers, freeing. */
ZOV_API t_zov_err class_sticky(t_class *c, t_symbol *kind, t_symbol *name, t_object *attr);
ZOV_API t_zov_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *name);
ZOV_API t_zov_err class_addadornment(t_class *c, t_object *adornment);
ZOV_API void *class_adornment_get(t_class *c, t_symbol *classname);
ZOV_API t_zov_err class_addtransform(t_class *c, const method fn, const char *name, const char *enabler,
                                     const char *label, const char *transform);
ZOV_API t_zov_err class_dumpout_wrap(t_class *c);
/* Only for classes that were never registered: name spaces keep no count. */
ZOV_API t_zov_err class_free(t_class *c);

/* The "sendbox" method of box classes: passes a message on to the box. */
ZOV_API t_zov_err object_sendbox(t_object *x, t_symbol *s, long argc, t_atom *argv);

/* Class-registration hooks: functions the application lists under a class
   name (during static initialisation) to add its own methods to kernel
   classes. They run in the order listed. */
typedef void (*class_registration_hook)(t_class *c);
ZOV_API void register_class_registration_hook(const char *classname, class_registration_hook fn);
ZOV_API void run_class_registration(t_class *c);
ZOV_API void run_class_registration_with_name(t_class *c, const char *classname);

/* Method objects (class "method_object" in "nobox"). */
ZOV_API void method_object_initclass(void);
/* Type codes end with 0; at most 7 are kept. Without a function or a name
   the method object is empty. */
ZOV_API t_method_object *method_object_new(method m, const char *name, ...);
ZOV_API t_method_object *method_object_new_messlist(messlist *m);
ZOV_API void method_object_free(t_method_object *x);
ZOV_API t_symbol *method_object_getname(t_method_object *x);
ZOV_API void method_object_setname(t_method_object *x, t_symbol *s);
ZOV_API method method_object_getmethod(t_method_object *x);
ZOV_API void method_object_setmethod(t_method_object *x, method m);
ZOV_API messlist *method_object_getmesslist(t_method_object *x);
ZOV_API void method_object_setmesslist(t_method_object *x, messlist *m);

/* An object's class and its identity checks (zov/object.h has the rest). */
/* No magic check: null for null or a class-less header. */
ZOV_API zovclass *object_class(void *x);
/* The empty symbol for null, class-less and bad objects (posting
   "object_class_internal: bad object %x" for the last). */
ZOV_API symbol *object_classname(void *x);
/* 1 for non-null with the magic in place, else 0. */
ZOV_API long object_valid(void *x);

ZOV_EXTERN_C_END

#endif
