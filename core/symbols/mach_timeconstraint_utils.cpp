/*
 * Puts the calling thread under a first-in first-out policy and logs what was asked for. The
 * setter records the three figures in thread-local storage once the system has accepted the
 * policy, and the dump reads them back, so both must run on the same thread.
 */
#include "core/symbols/mach_timeconstraint_utils.h"

#include "zov/logging.h"

#include <pthread.h>
#include <sched.h>

namespace {

// The system has no time-constraint policy: a first-in first-out real-time
// priority stands for it, and the constraints asked for are kept per thread
// so they can be reported back.
struct realtime_constraints {
    uint64_t period;
    uint64_t computation;
    uint64_t constraint;
};

thread_local realtime_constraints s_constraints{0, 0, 0};

// For the log alone: 2,500,000 ns prints as 2.50.
double ns_to_ms(uint64_t ns)
{
    return static_cast<double>(ns) * 0.000001;
}

} // namespace

extern "C" {

int mach_set_realtime(uint64_t period, uint64_t computation, uint64_t constraint)
{
    int lo = sched_get_priority_min(SCHED_FIFO);
    int hi = sched_get_priority_max(SCHED_FIFO);
    sched_param param{};
    // Midpoint of the system's range: limits of 1 and 99 give 50.
    param.sched_priority = lo + (hi - lo) / 2;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
        return -1;
    s_constraints = {period, computation, constraint};
    return 0;
}

void mach_dump_realtime_constraints(const char *label)
{
    int policy;
    sched_param param;
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "mach_dump_realtime_constraints: error from thread_policy_get");
        return;
    }
    bool realtime = policy == SCHED_FIFO || policy == SCHED_RR;
    // A thread no longer under a real-time policy logs zeros, not the figures stored earlier.
    realtime_constraints c = realtime ? s_constraints : realtime_constraints{0, 0, 0};
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO,
                  "%s: thread policy set to period=%.2f computation=%.2f constraint=%.2f preemptible=%s\n",
                  label ? label : "", ns_to_ms(c.period), ns_to_ms(c.computation), ns_to_ms(c.constraint),
                  realtime ? "false" : "true");
}

}
