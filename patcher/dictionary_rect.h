// Rectangles under dictionary keys, as four float atoms.
#pragma once

#include "zov/dictionary.h"
#include "zov/jgraphics.h"

extern "C" {

// The dictionary's error for a missing key; -1 with fewer than four values.
ZOV_API t_zov_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *r);
ZOV_API t_zov_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *r);

}
