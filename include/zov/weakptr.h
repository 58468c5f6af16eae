/* Weak references: weak pointers that hold an object without keeping it
   alive, deletion watchers that tell whether an object has been freed, and
   plain object references. All three are objects, freed with object_free.
   Valid C and C++. */
#ifndef ZOV_WEAKPTR_H
#define ZOV_WEAKPTR_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _weakptr weakptr;
typedef struct _weakptr t_weakptr;
typedef struct _objectdeletionwatcher t_objectdeletionwatcher;
typedef struct _object_reference t_object_reference;

/* Registers x under a unique name in "nobox" when it is not registered. */
ZOV_API t_weakptr *weakptr_new(t_object *x);
/* The object with one reference added, or null once it is gone or being
   freed; a non-null result is matched by weakptr_unlock. */
ZOV_API t_object *weakptr_lock(t_weakptr *x);
ZOV_API void *weakptr_unlock(t_weakptr *x);
/* The stored pointer, unchecked: null once the object has been freed. */
ZOV_API t_object *weakptr_get(t_weakptr *x);

/* A watcher of x; one made for null reports deleted at once. */
ZOV_API t_objectdeletionwatcher *objectdeletionwatcher_new(t_object *x);
ZOV_API long objectdeletionwatcher_wasobjectdeleted(t_objectdeletionwatcher *x);

/* A holder of x; freeing it does nothing to x. Its "decorator" method
   yields x, so messages it does not know reach x. */
ZOV_API t_object_reference *object_reference_new(t_object *x);

ZOV_EXTERN_C_END

#endif
