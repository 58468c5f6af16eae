// The zov program: starts the kernel, runs, and shuts it down again.
#include "zov/kernel.h"

int main(int, char **)
{
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    zov_core_deinit();
    return 0;
}
