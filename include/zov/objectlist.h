/* Object lists: an owned array of objects that editing code treats as one
   selection. The list never owns the objects; elements may repeat.
   Valid C. */
#ifndef ZOV_OBJECTLIST_H
#define ZOV_OBJECTLIST_H

#include "zov/types.h"

/* Declares the calls that build, query and edit a list through an incomplete struct, so callers
   hold it by pointer and cannot size, copy or index it themselves. Two constructors start from a
   counted array of object pointers or of atoms, and the remaining calls take a list as their first
   argument. Simple answers come back as the return value, while arrays of atoms or names go
   through places the caller passes, with an error code returned. */
ZOV_EXTERN_C_BEGIN

typedef struct _objectlist t_objectlist;

/* The array carries no length of its own, so count must not exceed the pointers actually present. */
ZOV_API t_objectlist *objectlist_new(long count, t_object **objects);
ZOV_API t_objectlist *objectlist_new_fromatoms(long ac, t_atom *av, long asintegers);
ZOV_API void objectlist_free(t_objectlist *x);
ZOV_API t_zov_err objectlist_toatoms(t_objectlist *x, long *ac, t_atom **av);
ZOV_API long objectlist_count(t_objectlist *x);
ZOV_API t_object *objectlist_getfirst(t_objectlist *x);
ZOV_API long objectlist_same(t_objectlist *x, t_objectlist *other);
ZOV_API long objectlist_atom_sameobjects(t_objectlist *x, long ac, t_atom *av);
ZOV_API long objectlist_matchlist(t_objectlist *x, long count, t_object **objects);
ZOV_API long objectlist_matchatomlist(t_objectlist *x, long ac, t_atom *av);
ZOV_API long objectlist_contains(t_objectlist *x, t_object *o);
ZOV_API long objectlist_sameclass(t_objectlist *x);
ZOV_API t_symbol *objectlist_classname(t_objectlist *x);
ZOV_API t_objectlist *objectlist_fromboxobjectlist(t_objectlist *boxes);
/* With "long n; t_symbol **names;" the caller passes &n and &names; n = 3 means names[0] to
   names[2]. */
ZOV_API t_zov_err objectlist_getcommonboxattributes(t_objectlist *x, long *count, t_symbol ***names);
ZOV_API t_zov_err objectlist_getcommonobjattributes(t_objectlist *x, long *count, t_symbol ***names);
ZOV_API t_zov_err objectlist_getallboxattributes(t_objectlist *x, long *count, t_symbol ***names);
ZOV_API t_object *objectlist_firstwithattr(t_objectlist *x, t_symbol *attrname);
ZOV_API t_object *objectlist_firstwithstyleattr(t_objectlist *x, t_symbol *attrname);
/* Two results: the object is returned and a symbol goes through mapped. */
ZOV_API t_object *objectlist_firstwithmappedstyleattr(t_objectlist *x, t_symbol *attrname, t_symbol **mapped);
ZOV_API t_zov_err objectlist_allwithattr(t_objectlist *x, t_symbol *attrname, t_objectlist **out);
ZOV_API t_zov_err objectlist_allwithmappedattr(t_objectlist *x, t_symbol *attrname, t_objectlist **out);
ZOV_API long objectlist_anyhasattr(t_objectlist *x, t_symbol *attrname);
ZOV_API long objectlist_allhavestyle(t_objectlist *x);
ZOV_API long objectlist_anyhasstyle(t_objectlist *x);
ZOV_API void objectlist_attach(t_objectlist *x, t_object *listener);
ZOV_API void objectlist_detach(t_objectlist *x, t_object *listener);
/* The untyped data means that sender and receivers must agree, for each msg, on what it points to. */
ZOV_API void objectlist_notify(t_objectlist *x, t_symbol *msg, void *data);
ZOV_API void objectlist_redraw(t_objectlist *x);
/* Removes the last occurrence of o; nothing when it is not there. */
ZOV_API void objectlist_remove(t_objectlist *x, t_object *o);
ZOV_API t_zov_err objectlist_attr_setvalueof(t_objectlist *x, t_symbol *attrname, long ac, t_atom *av);
ZOV_API t_zov_err objectlist_setattr(t_objectlist *x, t_symbol *attrname, t_object *controller, long ac, t_atom *av);
ZOV_API t_zov_err objectlist_setmappedattr(t_objectlist *x, t_symbol *attrname, t_object *controller, long ac,
                                           t_atom *av);
ZOV_API t_zov_err objectlist_setinherited(t_objectlist *x, t_symbol *attrname, t_object *controller, long inherit);
ZOV_API t_object *objectlist_addattr(t_objectlist *x, t_symbol *name, t_symbol *type, long flags, long ac,
                                     t_atom *av);
/* Takes the attribute's name, not the object objectlist_addattr returned, and reports no result. */
ZOV_API void objectlist_deleteattr(t_objectlist *x, t_symbol *name);

ZOV_EXTERN_C_END

#endif
