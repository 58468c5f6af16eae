// What the code boxes that wrap another object share: registration as a
// subclass of the engine's code box, the box dictionary they write into
// before the code box is made, attribute flags on the wrapped object and
// captions cut to their 64 bytes.
#pragma once

#include "zov/codebox.h"
#include "zov/dictionary.h"

#include <cstddef>

constexpr size_t k_codebox_caption_bytes = 64;

// A class of the name in "box", derived from "codebox" (found by name);
// null when there is no code box class. The caller adds its methods and
// registers it.
t_class *codebox_subclass_new(const char *name, method mnew, method mfree, long size);
// The superclass's constructor for a subclass instance, after the caller
// wrote into the box dictionary.
t_object *codebox_subclass_construct(t_class *c, t_symbol *name, long argc, t_atom *argv);

// Writes a symbol entry, replacing an earlier one.
void codebox_dictionary_setsym(t_dictionary *d, const char *key, t_symbol *value);

// An attribute of an object (the wrapped one, or the box): saved or not,
// visible or not.
void codebox_attr_save(t_object *o, const char *attr, bool saved);
void codebox_attr_visible(t_object *o, const char *attr, bool visible);
// Its default, a symbol.
void codebox_attr_default(t_object *o, const char *attr, t_symbol *value);
// The syntax a box starts with when its dictionary names none.
void codebox_default_syntax(t_codebox *x, t_dictionary *d, const char *syntax);

// "PLAIN" for an empty or missing value, else "PLAIN (VALUE)" with the
// value cut to limit characters, the whole cut to the caption's bytes.
t_symbol *codebox_caption(char *caption, const char *plain, t_symbol *value, int limit);
