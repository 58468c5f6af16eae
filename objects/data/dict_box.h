// The dict box and the dictwrap class.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// Registers "dict" in "box" (after the hooks attached to its name) and
// "dictwrap" in "nobox".
ZOV_API void dictobj_initclass(void);

}

namespace dataobj {

// A class of dictionary records under the name ("dict", "dictwrap") and the
// attributes they share; the box's further ones when box is set.
t_class *dict_record_class(const char *name);
void add_record_attributes(t_class *c, bool box);

}
