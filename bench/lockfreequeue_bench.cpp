#include "zov/lockfreequeue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// One append and one take on a single thread: the cost of the two counter
// raises on each side and the element copies.
void BM_lockfreequeue_push_pop(benchmark::State &state)
{
    const long size = state.range(0);
    t_lockfreequeue *q = lockfreequeue_new(64, size);
    char element[256];
    std::memset(element, 1, sizeof element);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lockfreequeue_push(q, element));
        benchmark::DoNotOptimize(lockfreequeue_pop(q, element));
    }
    lockfreequeue_free(q);
    state.SetBytesProcessed(state.iterations() * size);
}
// Pointers (the schedule queue), short MIDI messages, system-exclusive blocks.
BENCHMARK(BM_lockfreequeue_push_pop)->Arg(8)->Arg(256);

// A consumer thread drains while the benchmark thread appends: the cost of
// an append when the counters' cache line moves between cores.
void BM_lockfreequeue_push_to_other_thread(benchmark::State &state)
{
    t_lockfreequeue *q = lockfreequeue_new(1024, 8);
    std::atomic<bool> running{true};
    std::thread consumer([&] {
        long long v;
        while (running.load(std::memory_order_relaxed))
            lockfreequeue_pop(q, &v);
    });
    long long v = 0;
    for (auto _ : state) {
        while (lockfreequeue_push(q, &v) != 0) {
        }
        ++v;
    }
    running = false;
    consumer.join();
    lockfreequeue_free(q);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_lockfreequeue_push_to_other_thread)->UseRealTime();

}
