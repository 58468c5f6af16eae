#include "support/kernel_fixture.h"

#include "zov/kernel.h"

#include <mutex>

namespace zov_test {

void kernel_init()
{
    static std::once_flag once;
    std::call_once(once, [] { zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME); });
}

void kernel_init_editor()
{
    static std::once_flag once;
    std::call_once(once, [] { zov_core_init(ZOV_TARGET_EDITOR); });
}

}
