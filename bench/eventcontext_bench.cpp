#include "zov/eventcontext.h"

#include <benchmark/benchmark.h>

namespace {

// One begin and end, as around every clock callback and queue element:
// a pool record, no allocation.
void BM_eventcontext_begin_end(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, nullptr));
        eventcontext_end();
    }
}
BENCHMARK(BM_eventcontext_begin_end);
BENCHMARK(BM_eventcontext_begin_end)->Threads(4);

// The same with the given number of contexts already open below it: the
// records they hold are skipped on the way to a free one.
void BM_eventcontext_begin_end_nested(benchmark::State &state)
{
    const auto depth = state.range(0);
    for (long i = 0; i < depth; ++i)
        eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, nullptr));
        eventcontext_end();
    }
    for (long i = 0; i < depth; ++i)
        eventcontext_end();
}
BENCHMARK(BM_eventcontext_begin_end_nested)->Arg(4)->Arg(64);

// Past the pool every record is a heap block.
void BM_eventcontext_begin_end_spilled(benchmark::State &state)
{
    for (int i = 0; i < 256; ++i)
        eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, nullptr));
        eventcontext_end();
    }
    for (int i = 0; i < 256; ++i)
        eventcontext_end();
}
BENCHMARK(BM_eventcontext_begin_end_spilled);

} // namespace
