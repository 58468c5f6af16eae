// The script host code box: its bundle entry point.
#include "compiler_codebox.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    nodejs_codebox_initclass();
}
