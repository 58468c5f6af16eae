// The collection code box: its bundle entry point.
#include "named_codebox.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    collection_codebox_initclass();
}
