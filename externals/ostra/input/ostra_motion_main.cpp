// The motion box's bundle entry point.
#include "ostra_motion.h"

extern "C" ZOV_API void ext_main(void *)
{
    ostra_motion_initclass();
}
