/* Attributes: the attribute objects and their filters, declaring class
   and instance attributes and attributes of attributes, and the object
   attribute interface (attributes read and written by name, and as get and
   set messages). Valid C and C++. */
#ifndef ZOV_ATTR_H
#define ZOV_ATTR_H

#include "zov/class.h"
#include "zov/types.h"

#include <stdarg.h>

ZOV_EXTERN_C_BEGIN

/* ---- Attribute objects and filters ---- */

/* Bits of an attribute's flags word. */
enum e_attr_flags {
    ATTR_FLAG_NO_GET = 0x1,                    /* cannot be read */
    ATTR_FLAG_NO_SET = 0x2,                    /* cannot be written */
    ATTR_FLAG_NO_USER_GET = 0x100,             /* hidden from inspector, box text and "get" messages */
    ATTR_FLAG_NO_USER_SET = 0x200,             /* users may not write it */
    ATTR_FLAG_GETTER_CODE_65 = 0x10000,        /* argument-type code of the getter */
    ATTR_FLAG_GETTER_CODE_66 = 0x20000,
    ATTR_FLAG_GETTER_CODE_67 = 0x40000,
    ATTR_FLAG_GETTER_CODE_68 = 0x80000,
    ATTR_FLAG_SETTER_CODE_65 = 0x1000000,      /* argument-type code of the setter */
    ATTR_FLAG_SETTER_CODE_66 = 0x2000000,
    ATTR_FLAG_SETTER_CODE_67 = 0x4000000,
    ATTR_FLAG_SETTER_CODE_68 = 0x8000000,
    ATTR_FLAG_NOT_FROM_DICTIONARY = 0x10000000, /* never set from a box dictionary */
    ATTR_FLAG_TOUCHED = 0x20000000             /* written since the flag was last cleared */
};

/* The head of every attribute object. Accessors are
     t_zov_err get(void *owner, t_attr *attr, long *ac, t_atom **av)
     t_zov_err set(void *owner, t_attr *attr, long ac, t_atom *av)
   and a getter fills the caller's atoms (at most *ac) when *ac and *av are
   both non-zero, else allocates them for the caller to free. */
typedef struct _attr {
    t_object ob;
    t_symbol *name;
    t_symbol *type;        /* "char" "long" "int32" "atom_long" "float32" "float64" "atom"
                              "symbol" "pointer" "object" "filepath" */
    t_atom_long flags;     /* e_attr_flags */
    method get;
    method set;
    t_object *filterget;   /* owned; null when none */
    t_object *filterset;   /* owned; null when none */
    void *reserved;
} t_attr;

/* Start-up: the attribute and filter classes in "nobox". 0. */
ZOV_API long attr_init(void);

/* Constructors. A null accessor means the class's default one; a null or
   empty type means "atom". Null when no object can be made. */
ZOV_API t_object *attribute_new(const char *name, t_symbol *type, long flags, method mget, method mset);
ZOV_API t_object *attribute_threadspecific_new(const char *name, t_symbol *type, long flags, method mget,
                                               method mset);
/* The value lies at a byte offset of the owner's instance. */
ZOV_API t_object *attr_offset_new(const char *name, t_symbol *type, long flags, method mget, method mset,
                                  long offset);
/* At most size elements from a byte offset of the owner; offsetcount is the
   byte offset of the owner's 64-bit element count, 0 when it keeps none. */
ZOV_API t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method mget,
                                        method mset, long offsetcount, long offset);

/* Plain attributes holding an initial value. For a "symbol" attribute an
   empty value becomes one empty symbol. */
ZOV_API t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long ac, t_atom *av);
ZOV_API t_object *attribute_new_sym(const char *name, t_symbol *type, long flags, t_symbol *value);
ZOV_API t_object *attribute_new_long(const char *name, t_symbol *type, long flags, t_atom_long value);
ZOV_API t_object *attribute_new_float(const char *name, t_symbol *type, long flags, double value);
ZOV_API t_object *attribute_new_obj(const char *name, t_symbol *type, long flags, t_object *value);
ZOV_API t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text);
ZOV_API t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, void *buf);
ZOV_API t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname,
                                        t_object *obj);
ZOV_API t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, t_object *obj);
ZOV_API t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *fmt, ...);
ZOV_API t_object *attribute_new_format_valist(const char *name, t_symbol *type, long flags, const char *fmt,
                                              va_list args);

/* Filters. A clip filter scales, then clamps to [min, zez]; a procedure
   filter calls proc(owner, attr, ac, av) and returns its result. */
ZOV_API t_object *attr_filter_clip_new(void);
ZOV_API t_object *attr_filter_proc_new(method proc);

/* A setter that calls the method object held in the attribute's attribute
   "typedfun". 0; -2 for a null attribute. */
ZOV_API t_zov_err attr_typedfun_set(void *owner, t_attr *attr, long ac, t_atom *av);

/* ---- Declaring attributes; attributes of attributes ---- */

struct hashtab;

/* Class attributes, declared before the class is registered. The table
   owns the attribute; a second one of the same name replaces the first.
   0; -2 for null arguments; -1 when nothing could be made. */
ZOV_API t_zov_err class_addattr(t_class *c, t_object *attr);
ZOV_API t_zov_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long ac,
                                      t_atom *av);
ZOV_API t_zov_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags,
                                      const char *text);
ZOV_API t_zov_err class_addattr_format(t_class *c, const char *name, t_symbol *type, long flags,
                                       const char *fmt, ...);

/* Instance attributes of one object, announced with "attr_added". */
ZOV_API t_zov_err object_addattr(void *x, t_object *attr);
ZOV_API t_zov_err object_addattr_atoms(void *x, const char *name, t_symbol *type, long flags, long ac,
                                       t_atom *av);
ZOV_API t_zov_err object_addattr_parse(void *x, const char *name, t_symbol *type, long flags,
                                       const char *text);
ZOV_API t_zov_err object_addattr_format(void *x, const char *name, t_symbol *type, long flags,
                                        const char *fmt, ...);
/* Frees the instance attribute after announcing "attr_deleted". */
ZOV_API t_zov_err object_deleteattr(void *x, t_symbol *name);
/* Takes the instance attribute out without freeing it: the caller owns it. */
ZOV_API t_zov_err object_chuckattr(void *x, t_symbol *name);
/* Adds to the attribute a clone of every attribute held in the table. 0. */
ZOV_API t_zov_err object_attrhash_apply(t_object *attr, struct hashtab *table);
/* Makes sure the object holds its own copy of the attribute. 0 or -1. */
ZOV_API t_zov_err object_attr_enforcelocal(void *x, t_symbol *name);

/* Attributes of attributes. The class forms act on the class attribute
   shared by every instance; object_attr_addattr first makes the attribute
   local to the object. */
ZOV_API t_zov_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr);
ZOV_API t_zov_err class_attr_addattr_atoms(t_class *c, t_symbol *attrname, const char *name, t_symbol *type,
                                           long flags, long ac, t_atom *av);
ZOV_API t_zov_err class_attr_addattr_parse(t_class *c, t_symbol *attrname, const char *name, t_symbol *type,
                                           long flags, const char *text);
ZOV_API t_zov_err class_attr_addattr_format(t_class *c, t_symbol *attrname, const char *name,
                                            t_symbol *type, long flags, const char *fmt, ...);
ZOV_API t_zov_err object_attr_addattr(void *x, t_symbol *attrname, t_object *attr);
ZOV_API t_zov_err object_attr_addattr_atoms(void *x, t_symbol *attrname, const char *name, t_symbol *type,
                                            long flags, long ac, t_atom *av);
ZOV_API t_zov_err object_attr_addattr_parse(void *x, t_symbol *attrname, const char *name, t_symbol *type,
                                            long flags, const char *text);
ZOV_API t_zov_err object_attr_addattr_format(void *x, t_symbol *attrname, const char *name,
                                             t_symbol *type, long flags, const char *fmt, ...);
/* Of whatever attribute object_attr_get finds, possibly the class's. */
ZOV_API t_object *object_attr_attr_get(void *x, t_symbol *attrname, t_symbol *name);
ZOV_API t_zov_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *name, long *ac,
                                              t_atom **av);
ZOV_API t_zov_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *name, long ac,
                                              t_atom *av);
ZOV_API t_atom_long object_attr_attr_getlong(void *x, t_symbol *attrname, t_symbol *name);
ZOV_API t_symbol *object_attr_attr_getsym(void *x, t_symbol *attrname, t_symbol *name);
/* The attribute's "enumvals" in a new block the caller frees. */
ZOV_API t_zov_err object_attr_getenumvals(void *x, t_symbol *attrname, long *ac, t_atom **av);
struct dictionary;
/* The value as text in a new block the caller frees (null and 0 for no
   value); with frozen, the frozen value with two decimals. */
ZOV_API t_zov_err object_attr_gettext(t_object *x, t_symbol *attrname, long *textsize, char **text);
ZOV_API t_zov_err object_attr_gettext_frozen(t_object *x, t_symbol *attrname, long frozen, long *textsize,
                                             char **text);
/* 1 when a touched attribute differs from its class's default in the file
   "transform-defaults.json" of the search path (or there is none). */
ZOV_API long object_attr_getdirty(t_object *x, t_symbol *attrname);
/* The editor an inspector gives the value: its "style", else by type. */
ZOV_API t_symbol *object_attr_geteditortype(t_object *x, t_symbol *attrname);
/* At least four atoms, the first four numbers in 0..1. */
ZOV_API long atoms_could_be_rgba(long ac, t_atom *av);
/* Sets the attribute from the entry of the pasted dictionary that fits it:
   the setter's result, -1 when none fitted. */
ZOV_API long dictionary_applyattributes(struct dictionary *d, t_object *x, t_symbol *attrname);
ZOV_API t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *name);
ZOV_API t_zov_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long *ac,
                                             t_atom **av);
ZOV_API t_zov_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long ac,
                                             t_atom *av);

/* Installing filters. The clip forms set the filter to the attribute's
   type; attr_addfilter_clip_scale also installs a get filter that undoes
   the scale. 0, or -1 on any failure. */
ZOV_API t_zov_err attr_addfilterset_clip(t_object *attr, long usemin, long usemax, double min, double max);
ZOV_API t_zov_err attr_addfilterget_clip(t_object *attr, long usemin, long usemax, double min, double max);
ZOV_API t_zov_err attr_addfilterset_clip_scale(t_object *attr, long usemin, long usemax, double scale,
                                               double min, double max);
ZOV_API t_zov_err attr_addfilterget_clip_scale(t_object *attr, long usemin, long usemax, double scale,
                                               double min, double max);
ZOV_API t_zov_err attr_addfilter_clip(t_object *attr, long usemin, long usemax, double min, double max);
ZOV_API t_zov_err attr_addfilter_clip_scale(t_object *attr, long usemin, long usemax, double scale,
                                            double min, double max);
ZOV_API t_zov_err attr_addfilterset_proc(t_object *attr, method proc);
ZOV_API t_zov_err attr_addfilterget_proc(t_object *attr, method proc);

/* ---- The object attribute interface ---- */

/* An object's attributes are its instance attributes (extension key
   "attributes"), which hide class attributes of the same name, then the
   class's, then those its "attr_get" method makes up. Values travel as
   atom lists: a read fills the caller's atoms (at most *ac) when *ac and
   *av are both non-zero, else allocates them for the caller to free with
   sysmem_freeptr. Every write but the extended one marks the attribute
   ATTR_FLAG_TOUCHED and notifies "attr_modified" with it. */

struct binbuf;

/* Lookup. Null when there is no such attribute. */
ZOV_API t_object *object_attr_get(void *x, t_symbol *attrname);
ZOV_API t_object *class_attr_get(t_class *c, t_symbol *attrname);
/* The accessor a message named s would call, with its attribute and 1 for
   a read ("get" + name) or 0 for a write; null when s names no attribute.
   The class's attribute answers before the object's own. */
ZOV_API method object_attr_method(void *x, t_symbol *s, t_object **attr, long *get);
/* The same on the class attributes alone. */
ZOV_API method class_attr_method(t_class *c, const char *s, t_object **attr, long *get);

/* Values: 0 or a negative error code (-1 when there is no such attribute). */
ZOV_API t_zov_err object_attr_getvalueof(void *x, t_symbol *s, long *ac, t_atom **av);
ZOV_API t_zov_err object_attr_setvalueof(void *x, t_symbol *s, long ac, t_atom *av);

/* One value. Reads give 0, 0.0 or null when there is none; numbers are read
   from symbols as text (posting "%s: bad number" when there is none). */
ZOV_API t_atom_long object_attr_getlong(void *x, t_symbol *s);
/* The low 8 bits of the integer, as a signed number. */
ZOV_API signed char object_attr_getchar(void *x, t_symbol *s);
ZOV_API t_atom_float object_attr_getfloat(void *x, t_symbol *s);
ZOV_API t_symbol *object_attr_getsym(void *x, t_symbol *s);
/* Null unless the first value is an object atom. */
ZOV_API t_object *object_attr_getobj(void *x, t_symbol *s);
ZOV_API t_zov_err object_attr_setlong(void *x, t_symbol *s, t_atom_long c);
ZOV_API t_zov_err object_attr_setchar(void *x, t_symbol *s, signed char c);
ZOV_API t_zov_err object_attr_setfloat(void *x, t_symbol *s, t_atom_float c);
ZOV_API t_zov_err object_attr_setsym(void *x, t_symbol *s, t_symbol *c);
ZOV_API t_zov_err object_attr_setobj(void *x, t_symbol *s, t_object *o);

/* Arrays. A get copies at most max values and returns how many the
   attribute holds (0 when it cannot be read); a set passes at most the
   first 256 values. */
ZOV_API long object_attr_getlong_array(void *x, t_symbol *s, long max, t_atom_long *vals);
ZOV_API long object_attr_getchar_array(void *x, t_symbol *s, long max, unsigned char *vals);
ZOV_API long object_attr_getfloat_array(void *x, t_symbol *s, long max, float *vals);
ZOV_API long object_attr_getdouble_array(void *x, t_symbol *s, long max, double *vals);
ZOV_API long object_attr_getsym_array(void *x, t_symbol *s, long max, t_symbol **vals);
ZOV_API t_zov_err object_attr_setlong_array(void *x, t_symbol *s, long count, const t_atom_long *vals);
ZOV_API t_zov_err object_attr_setchar_array(void *x, t_symbol *s, long count, const unsigned char *vals);
ZOV_API t_zov_err object_attr_setfloat_array(void *x, t_symbol *s, long count, const float *vals);
ZOV_API t_zov_err object_attr_setdouble_array(void *x, t_symbol *s, long count, const double *vals);
ZOV_API t_zov_err object_attr_setsym_array(void *x, t_symbol *s, long count, t_symbol *const *vals);

/* Values from other sources: message text, a message buffer, another
   object's attribute or "getvalueof", atom format letters. */
ZOV_API t_zov_err object_attr_setparse(void *x, t_symbol *s, const char *text);
ZOV_API t_zov_err object_attr_setbinbuf(void *x, t_symbol *s, struct binbuf *b);
ZOV_API t_zov_err object_attr_setattrval(void *x, t_symbol *s, t_symbol *attrname, t_object *obj);
ZOV_API t_zov_err object_attr_setobjval(void *x, t_symbol *s, t_object *obj);
ZOV_API t_zov_err object_attr_setformat(void *x, t_symbol *s, const char *fmt, ...);

/* Marks the attribute touched and notifies "attr_modified" as a write
   would; -1 when there is no such attribute. */
ZOV_API t_zov_err object_attr_touch(void *x, t_symbol *attrname);
/* The same for every attribute named in the text. Always -1. */
ZOV_API t_zov_err object_attr_touch_parse(void *x, const char *attrnames);

/* A recursive lock per object, made on first use, for callers that need a
   series of attribute changes kept together; nothing here takes it. The
   unlock gives -1 for an object that never locked. */
ZOV_API t_zov_err object_attr_lock(void *x);
ZOV_API t_zov_err object_attr_unlock(void *x);

/* The attribute's own answer; 0 when there is no such attribute. */
ZOV_API long object_attr_usercanget(void *x, t_symbol *s);
ZOV_API long object_attr_usercanset(void *x, t_symbol *s);
/* 1 when the attribute carries "default" or "defaultname". */
ZOV_API long object_attr_hasdefault(void *x, t_symbol *s);

/* The message "get" + name: the value sent through the object's "dumpout"
   method. Called as a method with variable arguments. */
ZOV_API void *object_attr_getdump(void *x, t_symbol *s, long ac, t_atom *av);

ZOV_EXTERN_C_END

#endif
