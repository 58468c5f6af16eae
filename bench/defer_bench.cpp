#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/kernel.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

namespace {

void kernel()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return true;
    }();
    (void)started;
}

long s_calls = 0;

void *count(void *, t_symbol *, long argc, t_atom *)
{
    s_calls += argc;
    return nullptr;
}

// defer on the main thread calls at once: no record, no allocation.
void BM_defer_on_main_thread(benchmark::State &state)
{
    kernel();
    t_symbol *s = gensym("bang");
    t_atom args[2] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(defer(nullptr, fn_cast<method>(count), s, 2, args));
}
BENCHMARK(BM_defer_on_main_thread);

// A batch of queued messages, then the services that run them: the cost
// per message of the record, the atom copy, the queue element and the run.
void BM_defer_queue_and_run(benchmark::State &state)
{
    kernel();
    using defer_fn = void *(*)(void *, method, t_symbol *, short, t_atom *);
    defer_fn fn = state.range(0) ? defer_sys_low : defer_low;
    const long batch = 64;
    t_symbol *s = gensym("bang");
    t_atom args[2] = {};
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i)
            fn(nullptr, fn_cast<method>(count), s, 2, args);
        if (state.range(0))
            sysqelem_dequeue();
        else
            sched_dequeue();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
// 0: the main-thread queue (defer_low); 1: the display queue (defer_sys_low).
BENCHMARK(BM_defer_queue_and_run)->Arg(0)->Arg(1);

} // namespace
