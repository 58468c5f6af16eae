// The universal box's bundle entry point.
#include "universal.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    universal_initclass();
}
