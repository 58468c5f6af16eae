// The console's script target: its bundle entry point.
#include "scriptrepl.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    scriptrepl_initclass();
}
