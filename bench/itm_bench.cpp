// Cost of a transport event against a plain clock event, both driven by
// one loop on the manual timer clock: it moves to the next due clock and
// polls there, until the case has run its events. The transport case is a
// 1 ms metronome (an event clock re-installed 1 tick later from its own
// task, the global transport at 120 bpm); the plain case a clock that
// re-arms itself with a delay of 0. Run one case with a fixed count, for
// instance
//   valgrind --tool=callgrind build/release/bench/itm_bench
//       --benchmark_filter=BM_transport_event/100000/
// (one line) and compare with the count at 0: (count(100000) - count(0)) / 100000 is
// the cost of one event.
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "core/sched/timing/scheduler.h"
#include "zov/clock.h"
#include "zov/itm.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/systhread.h"

#include <benchmark/benchmark.h>

namespace {

long s_events = 0;

void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        sched_testing_begin();
        sched_testing_settime(1000.0);
        return true;
    }();
    (void)started;
}

// The due time of the first clock of the global list.
double next_due()
{
    systhread_mutex_lock(scheduler_listmutex(nullptr));
    t_clock *head = *scheduler_ownlist(nullptr);
    double due = head ? head->c_time : sched_testing_gettime();
    systhread_mutex_unlock(scheduler_listmutex(nullptr));
    return due;
}

void drive(long events)
{
    while (s_events < events) {
        double due = next_due();
        if (due > sched_testing_gettime())
            sched_testing_settime(due);
        sched_takepoll(1, sched_testing_gettime());
    }
}

struct metronome {
    t_itmclock *clock;
    t_itm *transport;
};

void metronome_task(metronome *m, long, t_object *)
{
    ++s_events;
    itmclock_delay(m->clock, m->transport, nullptr, 1, 0);
}

t_clock *s_plain = nullptr;

void plain_task(void *)
{
    ++s_events;
    clock_fdelay(s_plain, 0);
}

void BM_transport_event(benchmark::State &state)
{
    start();
    t_itm *transport = itm_getglobal();
    metronome m{nullptr, transport};
    m.clock = itmclock_new(reinterpret_cast<t_object *>(&m), nullptr,
                           reinterpret_cast<method>(reinterpret_cast<void (*)()>(metronome_task)), nullptr, 0);
    itm_resume(transport);
    for (auto _ : state) {
        s_events = 0;
        if (state.range(0) > 0) {
            itmclock_delay(m.clock, transport, nullptr, 1, 0);
            drive(state.range(0));
            itmclock_unset(m.clock);
        }
    }
    itm_pause(transport);
    state.counters["events"] = static_cast<double>(s_events);
    object_free(m.clock);
}
BENCHMARK(BM_transport_event)->Arg(0)->Arg(100000)->Iterations(1);

void BM_clock_event(benchmark::State &state)
{
    start();
    s_plain = clock_new_withscheduler(nullptr, reinterpret_cast<method>(reinterpret_cast<void (*)()>(plain_task)),
                                      g_global_scheduler);
    for (auto _ : state) {
        s_events = 0;
        if (state.range(0) > 0) {
            clock_fdelay(s_plain, 0);
            drive(state.range(0));
            clock_unset(s_plain);
        }
    }
    state.counters["events"] = static_cast<double>(s_events);
    object_free(s_plain);
}
BENCHMARK(BM_clock_event)->Arg(0)->Arg(100000)->Iterations(1);

}
