// Atoms: typed values, their conversions and their text.
#pragma once

#include "zov/atom.h"

// The number at the start of the text as a symbol holding it reads (0 and
// false when there is none), without making the symbol.
bool atom_text_tofloat(const char *text, double *out);
