// The host's values: "setautomationvalue" for a time already past (the value
// only queues), then the "tick" that applies what queued, in hubs of 100
// and 10,000 gathered records. Queuing is constant time, so the cost per
// value should not grow with the hub.
#include "bench/bench_params.h"
#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "patcher/record/jpatcher.h"
#include "zov/kernel.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void kernel()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_early_init();
        zov_patcher_init();
        return true;
    }();
    (void)started;
}

using value_fn = t_zov_err (*)(t_object *, long, double, double, double, double);

struct host_hub {
    t_object *patcher = nullptr;
    std::vector<zov_bench::param_box *> boxes;
    t_object *hub = nullptr;
    value_fn set = nullptr;
    method tick = nullptr;
    double past = 0;

    explicit host_hub(long n)
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        for (long i = 0; i < n; ++i)
            boxes.push_back(zov_bench::param_box_new(patcher));
        hub = parameter_get_hub_for_patcher(patcher, 0);
        object_method(hub, gensym("gatherandswap"));
        set = fn_cast<value_fn>(zgetfn(hub, gensym("setautomationvalue")));
        tick = zgetfn(hub, gensym("tick"));
        auto *first = param_hub_record_at(reinterpret_cast<t_param_hub *>(hub), 0);
        past = param_object_now(first) - 1;
    }
    ~host_hub()
    {
        for (zov_bench::param_box *b : boxes)
            object_free(b);
        object_free(patcher);
    }
};

void per_value(benchmark::State &state, long n)
{
    state.counters["per_value"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}

// A value for every record per iteration: the figure per value shows what
// queuing (and the tick that walks the set) costs at that size.
void BM_host_queue(benchmark::State &state)
{
    kernel();
    host_hub h(state.range(0));
    const long n = static_cast<long>(h.boxes.size());
    double v = 0;
    for (auto _ : state) {
        v = v < 100 ? v + 1 : 0;
        for (long i = 0; i < n; ++i)
            h.set(h.hub, i, v, h.past, 0, 0);
        state.PauseTiming();
        fn_cast<t_zov_err (*)(t_object *)>(h.tick)(h.hub);
        state.ResumeTiming();
    }
    per_value(state, n);
}
BENCHMARK(BM_host_queue)->Arg(100)->Arg(10000);

void BM_host_queue_and_tick(benchmark::State &state)
{
    kernel();
    host_hub h(state.range(0));
    const long n = static_cast<long>(h.boxes.size());
    double v = 0;
    for (auto _ : state) {
        v = v < 100 ? v + 1 : 0;
        for (long i = 0; i < n; ++i)
            h.set(h.hub, i, v, h.past, 0, 0);
        fn_cast<t_zov_err (*)(t_object *)>(h.tick)(h.hub);
    }
    per_value(state, n);
}
BENCHMARK(BM_host_queue_and_tick)->Arg(100)->Arg(10000);

} // namespace
