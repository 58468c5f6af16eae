/* Sending atom lists and data values out of outlets, and messages to the
   owners of connected inlets of one class. Valid C and C++. */
#ifndef ZOV_OUTLET_ATOMS_H
#define ZOV_OUTLET_ATOMS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* object_method (owner, s, a, b) for every connection of the outlet that
   leads to an inlet whose owner's class is named classname. */
ZOV_API void outlet_msg(void *x, t_symbol *classname, t_symbol *s, void *a, void *b);

/* Sends the atoms as the message they make: one number as "int" or
   "float", one symbol as that message alone, a list starting with a number
   as "list", one starting with a symbol as that message with the rest.
   With wrap set, one atom holding a dictionary, an atom array or a string
   object sends it by name (registered under a fresh name for the send when
   it has none). Returns the send's result, 0 when nothing was sent. */
ZOV_API long outlet_atoms_ext(void *x, short ac, t_atom *av, long wrap);
/* outlet_atoms_ext without wrapping. */
ZOV_API long outlet_atoms(void *x, short ac, t_atom *av);

/* The array or string object registered under name. */
ZOV_API long outlet_array(void *x, t_symbol *name);
ZOV_API long outlet_string(void *x, t_symbol *name);

ZOV_EXTERN_C_END

#endif
