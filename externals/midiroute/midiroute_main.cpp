// The MIDI voice router's bundle entry point.
#include "midiroute.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    midiroute_initclass();
}
