// Loader entry points that the old-format records and pcontrol call. Their
// least forms (loader_least.cpp) are weak: the patcher loader's own
// definitions replace them at link time.
#pragma once

#include "zov/types.h"

extern "C" {

// Ten symbol atoms "#0" to "#9": arguments that stay unsubstituted.
ZOV_API void crosshatch(t_atom *av);
// Object creation by class name through the name table and search path.
ZOV_API void *newload(t_symbol *name, long argc, t_atom *argv);
// A patcher file found by name and loaded with the atoms as its arguments.
ZOV_API void *nameload_unique(const char *name, long argc, t_atom *argv, long visible, long unique);

}
