// The dictionary code box: its bundle entry point.
#include "named_codebox.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    dictionary_codebox_initclass();
}
