// The process's one "genericrepl", bound to "##genericrepl##": a typed line
// becomes a message for the target its first word names, or is handed to
// a target that evaluates text itself; values go back to a receiver.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers the class, makes the instance and the global target table
// ("##repler_globaltargets##") when none is bound; later calls do nothing.
void genericrepl_initclass(void);

}

// Runs one line; patcher, caller, receiver, attribute name and reply object may be null.
void genericrepl_exec(t_object *x, t_object *patcher, t_object *caller, const char *text, t_object *receiver,
                      t_symbol *attr, t_object *reply);

// The target of a "::box" or "::box::attribute" path, with the attribute name (or null).
t_object *genericrepl_targetfrompath(t_object *patcher, const char *name, t_symbol **attr);
