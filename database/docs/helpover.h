// The help overlay ("helpover") an outside operator editor makes by name
// for an operator of the code-generating compiler: the operator's help
// patcher when one exists. Main thread.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "helpover" in "nobox" once.
ZOV_API void helpover_initclass(void);
// The plain text of a description's markup into output (room for the
// description's length plus 1): 0, or -1 when it is not well-formed.
ZOV_API long helpover_strip_tags(const char *description, char *output);

}
