// The entry points through which a host program drives the engine.
#include "app/shell/zovapplication.h"
#include "app/startup/startup.h"

#include "core/sched/timing/sched_poll.h"
#include "zov/kernel.h"
#include "zov/sched.h"

#include <atomic>

namespace {

char g_zfd_inited = 0;
// Set once zfd_exit has shut the engine down: a second exit would free the
// kernel again, an idle would serve a freed queue.
bool s_zfd_shutdown = false;

} // namespace

extern "C" {

void zfd_init(int flags)
{
    if (!(flags & ZOV_TARGET_PLUGIN) || g_zfd_inited)
        return;
    g_zfd_inited = 1;
    zov_early_startup(flags);
    zov_startup();
    zovapplication_init();
    // The scheduler runs on its timer thread.
    std::atomic_ref<char>(g_zov_preempt).store(1);
}

void zfd_exit(void)
{
    if (!g_zfd_inited || s_zfd_shutdown || !(zov_target_flags_get() & ZOV_TARGET_PLUGIN))
        return;
    s_zfd_shutdown = true;
    zov_shutdown();
}

void zfd_idle(void)
{
    if (g_zfd_inited && !s_zfd_shutdown)
        sched_dequeue();
}

void zfd_guiidle(void) {}

}
