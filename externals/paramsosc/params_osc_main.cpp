// The parameters-as-OSC box: its bundle entry point.
#include "params_osc.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    params_osc_initclass();
}
