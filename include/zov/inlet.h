/* Inlets and proxies: the further inlets of an object (the object itself is
   inlet 0), typed inlets, and proxies that tell the owner through which
   inlet a message arrived. Inlets are made right to left: each new one goes
   to the front of its owner's list, so the last made is inlet 1.
   Valid C and C++. */
#ifndef ZOV_INLET_H
#define ZOV_INLET_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Making inlets. Each returns the new inlet, or null. */

/* name null: an inlet for any message, passed on to the owner under its own
   selector. Otherwise it accepts only name and calls the owner's method of
   that name. */
ZOV_API void *inlet_new(void *owner, const char *name);
/* Accepts s1 (any message when null) and calls receiver's method s2. */
ZOV_API void *inlet4(void *owner, void *receiver, const char *s1, const char *s2);
/* "int" calling "in1".."in9", "float" calling "ft1".."ft9"; null, with an
   error posted, for n outside 1 to 9. */
ZOV_API void *intin(void *owner, short n);
ZOV_API void *floatin(void *owner, short n);
/* Placed after the owner's last inlet. */
ZOV_API void *inlet_append(void *owner, void *receiver, t_symbol *selector, t_symbol *outgoing);
/* Placed directly after the inlet after, or at the front for null. */
ZOV_API void *inlet_insert_after(void *owner, void *receiver, t_symbol *selector, t_symbol *outgoing,
                                 void *after);

/* Queries. The owner counts as inlet 0 unless its class has no inlet. */
ZOV_API long inlet_count(void *owner);
/* 0 gives the owner itself, 1 the leftmost inlet of the list; null past
   the end. */
ZOV_API void *inlet_nth(void *owner, long n);

/* A new receiver; the stored method is kept. */
ZOV_API void inlet_to(void *x, void *receiver);
/* Removes an inlet while its owner stays (its patch cords first). */
ZOV_API void inlet_delete(void *x);

/* A ready-made "inletinfo" method: every inlet but the leftmost is cold
   (1 stored through t); nothing is stored for index 0. */
ZOV_API void stdinletinfo(void *x, void *box, long index, char *t);

/* Does nothing and returns 0: the method of inlets without an outgoing
   selector, and the "not found" function of getfn and egetfn. */
ZOV_API void *nullfn(void);

/* Proxies. number is the inlet number reported while a message passes;
   slot, when not null, is a word inside the owner that holds it too. */

/* A proxy whose inlet goes to the front of the owner's inlets. */
ZOV_API void *proxy_new(void *owner, t_atom_long number, t_atom_long *slot);
/* The same with the inlet after the owner's last one. */
ZOV_API void *proxy_append(void *owner, t_atom_long number, t_atom_long *slot);
/* The same with the inlet after the inlet of the proxy after (front for
   null). */
ZOV_API void *proxy_insert(void *owner, t_atom_long number, t_atom_long *slot, void *after);
/* A proxy that adopts an existing inlet as its own. */
ZOV_API void *proxy_new_forinlet(void *owner, t_atom_long number, t_atom_long *slot, void *inlet);
/* The old inlet goes back to the owner; null detaches. */
ZOV_API void proxy_setinletptr(void *x, void *inlet);
ZOV_API void *proxy_getinletptr(void *x);
/* Deletes the proxy's inlet, then the proxy. */
ZOV_API void proxy_delete(void *x);
/* The number of the inlet through which the message now handled by owner on
   this thread arrived; 0 for the owner's leftmost inlet. */
ZOV_API t_atom_long proxy_getinlet(void *owner);

ZOV_EXTERN_C_END

#endif
