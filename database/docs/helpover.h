// The help overlay ("helpover") an outside operator editor makes by name
// for an operator of the code-generating compiler: the operator's help
// patcher when one exists, else a balloon shown under the operator box
// ("vis"). Main thread.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "helpover" in "nobox" once (and its balloon box where the
// toolkit is in).
ZOV_API void helpover_initclass(void);
// The overlay's text: the operator's name as a link, then its description.
ZOV_API void helpover_setmarkuptext(t_object *overlay);
// The plain text of a description's markup into output (room for the
// description's length plus 1): 0, or -1 when it is not well-formed.
ZOV_API long helpover_strip_tags(const char *description, char *output);

}
