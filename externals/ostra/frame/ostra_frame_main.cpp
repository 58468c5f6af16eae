// The bundle's entry point.
#include "ostra_frame.h"

extern "C" ZOV_API void ext_main(void *)
{
    ostra_frame_initclass();
}
