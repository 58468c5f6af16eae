// Browser extensions: a "browserextension" box adds a page of its own
// patcher to the browser bar, with a command and a toolbar button; the
// extension category owner serves that page.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers the owner class and the "browserextension" box class.
void extension_categoryowner_initclass(void);
t_object *extension_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}
