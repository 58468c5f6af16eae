// Global symbol bindings: the kernel's side.
#pragma once

#include "zov/globalsymbol.h"

extern "C" {

// The class constructor: a binding record of the name and class, bound to
// x (may be null), registered under a unique name and entered in the table.
ZOV_API t_object *globalsymbol_new(t_symbol *name, t_symbol *classname, t_object *x);
// The method "getname": the name of a binding record.
ZOV_API t_symbol *globalsymbol_getname(t_object *x);

}

// Start-up: the class "globalsymbol", the bindings table and its mutex.
// Later calls do nothing.
void globalsymbol_initclass();
