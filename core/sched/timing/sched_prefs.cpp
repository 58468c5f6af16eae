// The scheduler preferences, clamped and handed on.
#include "core/sched/timing/sched_prefs.h"

#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/systimer.h"
#include "zov/sched.h"

#include <algorithm>
#include <atomic>

// Turns preference values into ones the scheduler accepts: a poll throttle of 200 becomes 150 and
// 1 becomes 5. As the lower limits are positive, the -1 that sched_setslop and the throttle
// setters of the poll read as "unchanged" never comes from here.
void schedprefs_setoverdrive(long on)
{
    char value = on ? 1 : 0;
    std::atomic_ref<char> flag(g_zov_preempt);
    // Called before the store, so sched_isoverdrive still gives the old state during the call.
    sched_preempt(flag.load(), value);
    flag.store(value);
}

void schedprefs_setslop(double ms)
{
    sched_setslop(nullptr, std::clamp(ms, 5.0, 50.0));
}

void schedprefs_setpollthrottle(long n)
{
    sched_setpollthrottle(std::clamp(n, 5L, 150L), nullptr);
}

void schedprefs_setqueuethrottle(long n)
{
    sched_setqueuethrottle(std::clamp(n, 20L, 200L), nullptr);
}

void schedprefs_setsysqelemthrottle(long n)
{
    sysqelem_setthrottle(std::clamp(n, 100L, 2000L), nullptr);
}

void schedprefs_setsystimerearlywake(long on)
{
    systimer_setearlywake(on != 0);
}
