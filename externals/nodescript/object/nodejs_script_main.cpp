// The bundle's entry point.
#include "object/nodejs_script.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    nodejs_script_initclass();
}
