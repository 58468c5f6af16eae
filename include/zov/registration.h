/* Object registration, attachment and notification: objects registered by
   name in a name space, clients attached to them, and notifications sent
   to those clients. Valid C and C++. */
#ifndef ZOV_REGISTRATION_H
#define ZOV_REGISTRATION_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Sends msg with data to the object's clients (and to itself when it asked
   for that, and to its box). -1 for null or a bad object, else 0. */
ZOV_API t_zov_err object_notify(void *x, t_symbol *msg, void *data);
/* 0, or -1 while the object stays registered. */
ZOV_API t_zov_err object_unregister(void *x);
/* The name space (may be null) and name the object is registered under;
   0, or -1 when it is not registered. */
ZOV_API t_zov_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **name, void *x);
/* Detaches the client from the object registered under the name. */
ZOV_API t_zov_err object_detach(t_symbol *name_space, t_symbol *name, void *client);
/* Drops one registration count of an object registered several times. */
ZOV_API t_zov_err object_decrement_registered(void *x);

ZOV_EXTERN_C_END

#endif
