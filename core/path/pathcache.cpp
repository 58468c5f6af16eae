// The path cache arrives with the search path: there is none yet.
#include "zov/path.h"

extern "C" void *path_getcache(void)
{
    return nullptr;
}
