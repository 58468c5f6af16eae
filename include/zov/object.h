/* Objects: allocation, creation by class name, freeing, reference counts,
   cloning and identity. Valid C and C++. */
#ifndef ZOV_OBJECT_H
#define ZOV_OBJECT_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;

/* The single instance of the "nobox" class "#N": typed constructor calls
   are dispatched to it. Null before kernel start-up. */
ZOV_API extern t_object *g_zov_qnewobj;
/* The object made last by a constructor call through g_zov_qnewobj. */
ZOV_API extern t_object *g_zov_newest;

/* Allocation and creation. */

/* A new instance: header set, body cleared unless the class has
   CLASS_FLAG_NOCLEAR. Null for a null class, a size of 0 or no memory. */
ZOV_API void *object_alloc(t_class *c);
/* The class's constructor called with up to eight pointer-size arguments
   as they are; null when the class cannot be found or has no constructor.
   object_new always passes eight, read whether given or not. */
ZOV_API void *object_new(t_symbol *name_space, t_symbol *classname, ...);
/* Callers compiled against this header pad the call with null pointers, so
   the eight reads never run past the arguments actually passed. */
#define object_new(...) object_new(__VA_ARGS__, (void *)0, (void *)0, (void *)0, (void *)0, \
                                   (void *)0, (void *)0, (void *)0, (void *)0)
ZOV_API void *object_new_imp(t_symbol *name_space, t_symbol *classname, void *p1, void *p2, void *p3,
                             void *p4, void *p5, void *p6, void *p7, void *p8);
/* Through the new-object receiver, arguments converted by the constructor's
   types. Flag 1: a dictionary constructor's "stdargs" gets every argument. */
ZOV_API void *object_new_typed(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av);
ZOV_API void *object_new_typed_flags(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av,
                                     long flags);
/* One argument list taken from an attribute's value or from an object's
   "getvalueof". */
ZOV_API void *object_new_attrval(t_symbol *name_space, t_symbol *classname, t_symbol *attrname,
                                 t_object *obj);
ZOV_API void *object_new_objval(t_symbol *name_space, t_symbol *classname, t_object *obj);
/* The argument list made by atom_setformat_va from the format and values. */
ZOV_API void *object_new_format(t_symbol *name_space, t_symbol *classname, const char *fmt, ...);

/* The dictionary a dictionary constructor receives; *madehere says whether
   the caller owns it. Null when none can be had. */
ZOV_API struct dictionary *object_dictionary_fromnewargs(t_object *patcher, t_class *c, long ac, t_atom *av,
                                                         long flags, long *madehere);
/* The dictionary in the first atom, or null. */
ZOV_API struct dictionary *object_dictionaryarg(long ac, t_atom *av);

/* Freeing. Each object_retain needs one more free before the object goes. */

/* 0; ERR_BAD_POINTER for null, a null method list or a bad object. */
ZOV_API t_zov_err object_free(void *x);
ZOV_API void freeobject(t_object *x);
/* freeobject; always null. */
ZOV_API void *object_release(t_object *x);
/* 0, or -1 when the object has no extension record or its count is 0. */
ZOV_API t_zov_err object_retain(t_object *x);

/* Cloning. */
ZOV_API t_object *object_clone(t_object *x);
ZOV_API t_object *object_clone_generic(t_object *x);
ZOV_API long object_clonable(t_object *x);

/* Retired calls. */
ZOV_API void object_zero(void);
ZOV_API void object_obex_free(void);
ZOV_API void object_obex_quickref(void);

/* Class and identity (object_class, object_classname and object_valid come
   with zov/class.h). */

ZOV_API long object_classname_compare(void *x, t_symbol *name);
ZOV_API t_symbol *object_namespace(t_object *x);
/* The box's "firstname" when it has one, else the class name; decorated
   as "name [classname]" when they differ. */
ZOV_API t_symbol *object_boxclassname(t_object *x, long decorate);
/* 1 for null or a missing magic, else 0. */
ZOV_API long object_isnogood(void *x);
/* The current time of the object's scheduler, in milliseconds. */
ZOV_API void object_getftime(t_object *x, double *time);

ZOV_EXTERN_C_END

#endif
