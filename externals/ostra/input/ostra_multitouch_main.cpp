// The multitouch box's bundle entry point.
#include "ostra_multitouch.h"

extern "C" ZOV_API void ext_main(void *)
{
    ostra_multitouch_initclass();
}
