// The OSC packet code box: its bundle entry point.
#include "oscpacket_codebox.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    oscpacket_codebox_initclass();
}
