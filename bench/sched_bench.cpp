// Clocks and qelems per event: set and fire a clock through the poll, move
// a pending clock, set and run a qelem through the queue service, and set
// one already queued. The manual timer clock keeps the timer thread out.
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "core/sched/timing/scheduler.h"
#include "zov/clock.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/qelem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

long s_count = 0;

void count(void *)
{
    ++s_count;
}

method count_fn()
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(count));
}

void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        sched_testing_begin();
        return true;
    }();
    (void)started;
}

void BM_clock_set_and_fire(benchmark::State &state)
{
    start();
    t_clock *c = clock_new_withscheduler(nullptr, count_fn(), g_global_scheduler);
    double now = 1000;
    for (auto _ : state) {
        now += 1;
        clock_fset(c, now);
        sched_takepoll(1, now);
    }
    benchmark::DoNotOptimize(s_count);
    object_free(c);
}
BENCHMARK(BM_clock_set_and_fire);

// One clock whose callback sets it again with a delay of 0, fired by
// polls from the same thread that fire 1,000 events each; time per event.
t_clock *s_rearmed = nullptr;

void rearm(void *)
{
    ++s_count;
    clock_fdelay(s_rearmed, 0);
}

void BM_clock_rearmed_delay0(benchmark::State &state)
{
    start();
    constexpr long kPerPoll = 1000;
    long old = 0;
    sched_setpollthrottle(kPerPoll, &old);
    // The manual clock stands still past every time the other cases used,
    // and the clock is due then: each poll fires it 1,000 times.
    constexpr double kNow = 2.0e10;
    sched_testing_settime(kNow);
    s_rearmed = clock_new(nullptr, reinterpret_cast<method>(reinterpret_cast<void (*)()>(rearm)));
    clock_fset(s_rearmed, kNow);
    long before = s_count;
    for (auto _ : state)
        sched_poll(0);
    if (s_count - before != static_cast<long>(state.iterations()) * kPerPoll)
        state.SkipWithError("the polls did not fire every event");
    clock_unset(s_rearmed);
    object_free(s_rearmed);
    sched_setpollthrottle(old, nullptr);
    state.SetItemsProcessed(state.iterations() * kPerPoll);
    state.counters["ns_per_event"] = benchmark::Counter(static_cast<double>(state.iterations() * kPerPoll),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_clock_rearmed_delay0);

// A clock moved again and again within a list of pending ones.
void BM_clock_move_among_pending(benchmark::State &state)
{
    start();
    std::vector<t_clock *> pending;
    for (long i = 0; i < state.range(0); ++i) {
        pending.push_back(clock_new_withscheduler(nullptr, count_fn(), g_global_scheduler));
        clock_fset(pending.back(), 1.0e9 + static_cast<double>(i));
    }
    t_clock *c = clock_new_withscheduler(nullptr, count_fn(), g_global_scheduler);
    double when = 1.0e9;
    for (auto _ : state) {
        when = when > 1.0e9 + static_cast<double>(state.range(0)) ? 1.0e9 : when + 1.0;
        clock_fset(c, when);
    }
    object_free(c);
    for (t_clock *p : pending)
        object_free(p);
}
BENCHMARK(BM_clock_move_among_pending)->Arg(1)->Arg(16)->Arg(256);

void BM_qelem_set_and_run(benchmark::State &state)
{
    start();
    t_qelem *q = qelem_new(nullptr, count_fn());
    for (auto _ : state) {
        qelem_set(q);
        sched_dequeue();
    }
    benchmark::DoNotOptimize(s_count);
    qelem_free(q);
}
BENCHMARK(BM_qelem_set_and_run);

void BM_qelem_set_already_queued(benchmark::State &state)
{
    start();
    t_qelem *q = qelem_new(nullptr, count_fn());
    qelem_set(q);
    for (auto _ : state)
        qelem_set(q);
    qelem_free(q);
}
BENCHMARK(BM_qelem_set_already_queued);

} // namespace
