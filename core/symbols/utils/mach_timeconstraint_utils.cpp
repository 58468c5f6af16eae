#include "core/symbols/utils/mach_timeconstraint_utils.h"

#include "zov/logging.h"

#include <pthread.h>
#include <sched.h>

namespace {

// The steady clock counts nanoseconds, so a tick is a nanosecond.
const double kTicksPerNanoSecond = 1.0;
const double kNanoSecondsPerTick = 1.0;

// The system has no time-constraint policy: a first-in first-out real-time
// priority stands for it, and the constraints asked for are kept with the
// thread so they can be read back.
struct time_constraint {
    uint32_t period;
    uint32_t computation;
    uint32_t constraint;
    bool set;
};

thread_local time_constraint s_constraint{0, 0, 0, false};

// The policy's fields are 32 bits wide: longer spans wrap, as they would there.
uint32_t to_ticks(uint64_t ns)
{
    double ticks = static_cast<double>(ns) * kTicksPerNanoSecond;
    uint64_t whole = ticks >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(ticks);
    return static_cast<uint32_t>(whole);
}

double ticks_to_ms(uint32_t ticks)
{
    return static_cast<double>(ticks) * kNanoSecondsPerTick * 0.000001;
}

} // namespace

extern "C" {

int mach_set_realtime(uint64_t period, uint64_t computation, uint64_t constraint)
{
    int lo = sched_get_priority_min(SCHED_FIFO);
    int hi = sched_get_priority_max(SCHED_FIFO);
    if (lo < 0 || hi < 0)
        return -1;
    sched_param param{};
    param.sched_priority = lo + (hi - lo) / 2;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
        return -1;
    s_constraint = {to_ticks(period), to_ticks(computation), to_ticks(constraint), true};
    return 0;
}

void mach_dump_realtime_constraints(const char *label)
{
    int policy;
    sched_param param;
    bool realtime = pthread_getschedparam(pthread_self(), &policy, &param) == 0 &&
                    (policy == SCHED_FIFO || policy == SCHED_RR);
    if (!realtime || !s_constraint.set) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "mach_dump_realtime_constraints: error from thread_policy_get");
        return;
    }
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO,
                  "%s: thread policy set to period=%.2f computation=%.2f constraint=%.2f preemptible=%s\n",
                  label ? label : "", ticks_to_ms(s_constraint.period), ticks_to_ms(s_constraint.computation),
                  ticks_to_ms(s_constraint.constraint), "false");
}

}
