// What the kernel asks of the data objects (arrays and strings registered
// by name). Until the data objects arrive, arrays are atom arrays and
// strings string objects, registered plainly in the name spaces "array"
// and "string".
#pragma once

#include "zov/atomarray.h"
#include "zov/types.h"
#include "zov/zstring.h"

extern "C" {

// 0 with a fresh atom list (the caller frees *av with sysmem_freeptr) and
// its count; -1 when no array is registered under name in "array". *found
// (when given) is 1 when one is registered. Nested objects arrive as clones
// the caller frees.
ZOV_API t_zov_err arrayobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found);
// The same for a string object in "string": one symbol atom with its text,
// none for an empty text.
ZOV_API t_zov_err stringobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found);

// Registers x under *name in "array" (or "string"); a null or empty name is
// replaced by a unique one, written back. The object now registered under
// the name (x, or the one already there, x being freed), or null.
ZOV_API t_object *arrayobj_register(t_object *x, t_symbol **name);
ZOV_API t_zov_err arrayobj_unregister(t_object *x);
// The name x is registered under, or null.
ZOV_API t_symbol *arrayobj_namefromptr(t_object *x);

// With a reference the caller gives back with the release; null when
// nothing, or an object of another class, is registered under name.
ZOV_API t_atomarray *arrayobj_findregistered_retain(t_symbol *name);
ZOV_API t_zov_err arrayobj_release(t_atomarray *x);
ZOV_API t_string *stringobj_findregistered_retain(t_symbol *name);
ZOV_API t_zov_err stringobj_release(t_string *x);

ZOV_API t_object *stringobj_register(t_object *x, t_symbol **name);
ZOV_API t_zov_err stringobj_unregister(t_object *x);
ZOV_API t_symbol *stringobj_namefromptr(t_object *x);

}
