// Kernel start-up and shut-down in their fixed order, and the target flags.
#include "zov/kernel.h"

#include "core/object/logging_support.h"
#include "core/object/obex_init.h"
#include "core/symbols/base64.h"
#include "core/path/path_app.h"
#include "core/sched/defer.h"
#include "core/sched/systhread.h"
#include "core/sched/systimer.h"
#include "zov/logging.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <atomic>

#ifndef ZOV_VERSION
// Used when the build defines no version; both must be string literals, because the start-up line
// joins them at compile time.
#define ZOV_VERSION "0.0.0"
#endif
#ifndef ZOV_REVISION
#define ZOV_REVISION "unknown"
#endif

namespace {

// Bits are only ever added: flags 1 and then 4 leave 5.
std::atomic<unsigned int> s_zov_target_flags{0};

struct init_step {
    const char *name;
    void (*fn)();
};

void utils_init()
{
    // The result is dropped; the call only makes sure the symbol exists from here on.
    gensym("willfree");
}

void obex_init_step()
{
    obex_init();
}

// The timed steps, in the order they must run.
const init_step s_steps[] = {
    {"path_getappfileref", path_getappfileref},
    {"utils_init", utils_init},
    {"defer_init", defer_init},
    {"obex_init", obex_init_step},
    {"qnew_init", qnew_init},
    {"sched_init", sched_init},
    {"syscrypto_init", syscrypto_init},
    {"sched_start", sched_start},
};

// Runs one step between two trace lines. The clock difference is divided by 1000 for the log, so
// 250 is shown as 0.250.
void run_step(const init_step &step)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "-> %s(%s)", step.name, "");
    double start = steadyclock_gettime();
    step.fn();
    double seconds = (steadyclock_gettime() - start) / 1000.0;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "<- %s(%s): %0.3f\n", step.name, "", seconds);
}

// Wrapped so that their addresses can be stored in a symbol's s_thing; whoever reads it must cast
// back to a function taking nothing and returning long.
long is_editor_thunk() { return zov_core_is_zov_target_editor(); }
long is_zfd_thunk() { return zov_core_is_zov_target_zfd(); }

}

extern "C" {

void zov_core_init(long flags)
{
    // Set before anything else, so that the target queries already answer correctly while the
    // later steps run.
    s_zov_target_flags.fetch_or(static_cast<unsigned int>(flags));

    path_initappname();
    // Must come before the first zovlogger_log below.
    logging_init();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Zov is starting: %s",
                  "Version " ZOV_VERSION " (" ZOV_REVISION ") (x86_64) (Linux)");
    orv_enable_asan_options();

    systhread_init();

    mess_init();
    gensym("##is_zov_target_editor##")->s_thing = reinterpret_cast<void *>(is_editor_thunk);
    gensym("##is_zov_target_zfd##")->s_thing = reinterpret_cast<void *>(is_zfd_thunk);

    // Strictly in table order; a step returns nothing, so none can stop the ones after it.
    for (const init_step &step : s_steps)
        run_step(step);
}

void zov_core_deinit(void)
{
    systimer_stop();
    // The last line has to be logged before logging_shutdown.
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "Zov is quitting\n");
    logging_shutdown();
}

unsigned int zov_target_flags_get(void)
{
    // Relaxed is enough, since the flags stand alone and no other data is published through them.
    return s_zov_target_flags.load(std::memory_order_relaxed);
}

long zov_core_is_zov_target_editor(void)
{
    return (zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR) ? 1 : 0;
}

long zov_core_is_zov_target_zfd(void)
{
    return (zov_target_flags_get() & ZOV_TARGET_ZFD) ? 1 : 0;
}

}
