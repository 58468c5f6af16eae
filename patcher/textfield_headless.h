// The box text field used when the application provides none: the same
// model with a fixed font (each code point advances 0.6 x the font size,
// a line is 1.2 x the font size).
#pragma once

#include "zov/types.h"

// Registers the "textfield" class and its interface table when no text
// field class exists yet; afterwards does nothing.
void textfield_headless_ensure();
