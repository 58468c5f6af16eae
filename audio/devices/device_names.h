// Toolkit name lists handed to the engine as arrays of interned symbols.
#pragma once

#include "zov/types.h"

#include <juce_core/juce_core.h>

// A new array (sysmem_newptr; the caller frees it) of the strings' symbols
// and its count. A string whose number is its own position counted from 1
// becomes the prefix, a space and that number.
void jaudiowrapper_stringarraytosymbols(const juce::StringArray &strings, t_symbol ***symbols, long *count,
                                        const char *prefix);
