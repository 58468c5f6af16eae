// The two program code boxes (signal and event): its bundle entry point.
#include "compiler_codebox.h"

#include "zov/types.h"

extern "C" ZOV_API void ext_main(void *)
{
    tarn_codebox_initclasses();
}
