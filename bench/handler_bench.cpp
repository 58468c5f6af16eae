// A main-thread service request while one is already pending: the handler
// only takes its lock and sees the pending flag, so it should cost about an
// uncontended mutex lock and unlock (at most 1.5 times, counted with
// callgrind: `handler_bench --plain trigger N` against `--plain mutex N`).
#include "core/sched/timing/sched_triggers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

void nothing() {}

void BM_MutexLockUnlock(benchmark::State &state)
{
    std::mutex m;
    for (auto _ : state) {
        m.lock();
        m.unlock();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MutexLockUnlock);

void BM_TriggerWhilePending(benchmark::State &state)
{
    sched_trigger_handler handler(nothing, 2.0);
    handler.trigger(); // pending from now on: never run
    for (auto _ : state) {
        handler.trigger();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TriggerWhilePending);

// The plain loops for callgrind: the same work, N times.
int plain(const char *what, long n)
{
    if (!std::strcmp(what, "mutex")) {
        std::mutex m;
        for (long i = 0; i < n; ++i) {
            m.lock();
            m.unlock();
            benchmark::ClobberMemory();
        }
        return 0;
    }
    if (!std::strcmp(what, "trigger")) {
        sched_trigger_handler handler(nothing, 2.0);
        handler.trigger();
        for (long i = 0; i < n; ++i) {
            handler.trigger();
            benchmark::ClobberMemory();
        }
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
