// The parameter-OSC object of a hub-holding patcher (class "paraminfo",
// "nobox"), in its least form: named values, each reachable at its OSC
// address. Changes notify "modified_intern" (set here) or
// "modified_extern" (set by OSC) to the object's clients.
#pragma once

#include "zov/types.h"

#include <string>
#include <vector>

extern "C" {

// Registers the class once.
ZOV_API void paraminfo_initclass(void);

}

// A value set from inside the program (the stand-in of a parameter change):
// it becomes the most recent and clients are told "modified_intern".
void paraminfo_setvalue(t_object *x, t_symbol *name, long argc, const t_atom *argv);
// The value's atoms; empty when the name has none.
std::vector<t_atom> paraminfo_getvalue(t_object *x, t_symbol *name);
// The OSC address of a name in the object's patcher: prefix, "/param" when
// it applies, then the name; "[" and "]" percent-encoded.
std::string paraminfo_address(t_object *x, t_symbol *name);
