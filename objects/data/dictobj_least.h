// Named dictionaries: least forms over plain registration in the name
// space "dictionary", until the data objects bring the full registry.
#pragma once

#include "zov/dictionary.h"

extern "C" {

// Registers d under *name; a null or empty name is replaced by a unique one,
// written back. The dictionary now registered under the name (d, or the one
// already there, d being freed), or null when the name holds an object of
// another class (d freed as well).
ZOV_API t_dictionary *dictobj_register(t_dictionary *d, t_symbol **name);
ZOV_API t_zov_err dictobj_unregister(t_dictionary *d);
// With a reference the caller gives back with dictobj_release; null when
// nothing, or something other than a dictionary, is registered.
ZOV_API t_dictionary *dictobj_findregistered_retain(t_symbol *name);
ZOV_API t_zov_err dictobj_release(t_dictionary *d);
// A clone the caller owns, or null.
ZOV_API t_dictionary *dictobj_findregistered_clone(t_symbol *name);
// The name d is registered under, or null.
ZOV_API t_symbol *dictobj_namefromptr(t_dictionary *d);

}
