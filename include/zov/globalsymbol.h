/* Global symbol bindings: an object offers itself under a name to every
   object that asks for that name with the binder's class name. Referrers
   hear "globalsymbol_binding" and "globalsymbol_unbinding" (data: the
   binding or unbinding object) and whatever the bound object sends with
   globalsymbol_notify, through their "notify" method. Valid C and C++. */
#ifndef ZOV_GLOBALSYMBOL_H
#define ZOV_GLOBALSYMBOL_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Binds x under the name for x's class: 0, or -1 for the empty name or a
   name taken by another name and class pair of the same key. */
ZOV_API t_zov_err globalsymbol_bind(t_object *x, const char *name);
/* Unbinds the name for x's class, whichever object of it is bound. */
ZOV_API void globalsymbol_unbind(t_object *x, const char *name);
/* Attaches x to the binding of the name and class: the bound object, or
   null while none is bound. Each call is matched by a dereference. */
ZOV_API void *globalsymbol_reference(t_object *x, const char *name, const char *classname);
ZOV_API void globalsymbol_dereference(t_object *x, const char *name, const char *classname);
/* Sends msg with data to the referrers of the name for x's class. */
ZOV_API void globalsymbol_notify(t_object *x, const char *name, t_symbol *msg, void *data);

ZOV_EXTERN_C_END

#endif
