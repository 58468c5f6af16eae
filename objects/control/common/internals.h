// Start-up registration of the built-in objects, and the objects made only
// through the new-object receiver "#N" by their legacy constructors.
#pragma once

#include "zov/class.h"

extern "C" {

// Registers the built-in object classes in their fixed order; once, on the
// main thread, after the patcher classes.
ZOV_API void zov_internals_init(void);

// Adds the legacy constructors to the class being built (the "#N" class).
ZOV_API void qnew_register_internals(t_class *c);

// The float object (created as "f" or "float") and swap/fswap; their
// classes are built on first use.
ZOV_API void *real_new(double value);
ZOV_API void *swap_new(t_symbol *s, long ac, t_atom *av);
ZOV_API void *fswap_new(t_symbol *s, long ac, t_atom *av);
ZOV_API void *xswap_new(long ac, t_atom *av, long leftisfloat);
// Their legacy set-up functions.
ZOV_API void c_real(void);
ZOV_API void c_swap(void);

}
