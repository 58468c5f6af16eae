// String objects: mutable text that travels in an atom.
#pragma once

#include "zov/zstring.h"

// The symbol of a string object's text, read under its read lock; an object
// of another class named "string" answers through its "getptr" method. The
// empty symbol when there is no text. o must be a valid object.
t_symbol *string_object_getsym(void *o);
