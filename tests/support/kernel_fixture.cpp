/*
 * Both entry points share one once_flag, so zov_core_init runs once even when threads race.
 */
#include "support/kernel_fixture.h"

#include "zov/kernel.h"

#include <mutex>

namespace zov_test {

void kernel_init(long flags)
{
    static std::once_flag once;
    std::call_once(once, [flags] { zov_core_init(flags); });
}

void kernel_init_editor()
{
    kernel_init(ZOV_TARGET_EDITOR);
}

}
