// String objects: mutable text that travels in an atom.
#pragma once

#include "zov/zstring.h"

#include <cstddef>

// The symbol of a string object's text, read under its read lock; an object
// of another class named "string" answers through its "getptr" method. The
// empty symbol when there is no text. o must be a valid object.
t_symbol *string_object_getsym(void *o);

// string_new for text whose length the caller knows (a reader's token): the
// len bytes at text, none of them NUL, copied without measuring them.
// Without text, a string without text, as string_new makes.
t_string *string_new_len(const char *text, size_t len);

// string_toatom for an atom known to hold a string object: the atom takes
// the symbol of its text and the object is freed.
void string_object_toatom(t_atom *a);

// Calls fn(context, text) with the text of a string object ("" when it has
// none) while its read lock is held; an object of another class named
// "string" gives its "getptr" answer. o must be a valid object.
void string_object_readtext(void *o, void (*fn)(void *context, const char *text), void *context);
