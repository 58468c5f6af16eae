// "repler.shortcut": one command-line button as an object of the "nobox"
// name space, for code that hands buttons around by object; the box itself
// keeps them as plain records (repler_shortcuts.h) of the same fields.
#pragma once

#include "ui/console/repler_shortcuts.h"

#include "zov/types.h"

extern "C" {

// Registers the class once.
void repler_shortcut_initclass(void);

}

// A new object holding the button's fields (visible, label as a string object);
// freed with object_free.
t_object *repler_shortcut_object(const repler_shortcut &sc);
// The fields of such an object; a default record for anything else.
repler_shortcut repler_shortcut_from(t_object *o);
