// The object a code box may wrap ("wrapped_class"): it gets the box's inlet
// messages and the code, and tells the box when its own text changed.
#pragma once

#include "ui/text/codebox.h"
#include "zov/dictionary.h"

namespace zov_codebox {

// Makes the wrapped object of the class; a class that makes nothing leaves a plain code box.
void codebox_makewrapped(t_codebox *x, t_symbol *cls, t_dictionary *d);
void codebox_freewrapped(t_codebox *x);
// True when the notice came from the wrapped object (and is handled here).
bool codebox_wrappednotice(t_codebox *x, t_symbol *msg, void *sender);
// Gives the code to the wrapped object's "settext".
void codebox_handcode(t_codebox *x);
// The wrapped object's own entries and its saved attributes.
void codebox_savewrapped(t_codebox *x, t_dictionary *d);

}
