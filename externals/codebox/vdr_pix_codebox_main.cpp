// The pixel program code box: its bundle entry point.
#include "compiler_codebox.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    vdr_pix_codebox_initclass();
}
