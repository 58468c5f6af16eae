/*
 * Writes the trace rows around a step; the caller keeps the time returned at the start and hands
 * it back at the end, where the difference is logged.
 */
#include "app/startup/startup_step.h"

#include "zov/logging.h"
#include "zov/utils.h"

double startup_step_begin(const char *name, const char *arg)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "-> %s(%s)", name, arg);
    return steadyclock_gettime();
}

void startup_step_end(const char *name, const char *arg, double start)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "<- %s(%s): %0.3f\n", name, arg, steadyclock_gettime() - start);
}
