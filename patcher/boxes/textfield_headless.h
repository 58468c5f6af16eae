// The box text field used when the application provides none: the same
// model with a fixed font (each code point advances 0.6 x the font size,
// a line is 1.2 x the font size).
#pragma once

#include "zov/types.h"

class interface_textfield;

// Registers the "textfield" class when no text field class exists yet;
// afterwards does nothing.
void textfield_headless_ensure();

// The headless field's answers to the text-field table: the kernel's own,
// which stand while the application has no text field of its own.
interface_textfield *textfield_headless_interface();

// Flags of a box's text field that boxes read and set as they are made.
enum class textfield_flag { justification, isediting, ready };

// The flag's value, and a write to it: the headless field's record is read
// and written where its attribute keeps it, the write marking the attribute
// touched and telling "attr_modified" as any attribute write does; another
// field class goes through its attribute by name.
long textfield_getflag(t_object *field, textfield_flag which);
void textfield_setflag(t_object *field, textfield_flag which, long value);
