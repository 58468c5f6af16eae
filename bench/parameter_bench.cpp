// The parameter circle and the hub: a float message to a parameter box on
// its way to the box's outlet, and hubs of 1,000 and 10,000 records being
// filled, gathered and asked.
#include "bench/allocation_counter.h"
#include "bench/bench_params.h"
#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "patcher/record/jpatcher.h"
#include "zov/kernel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using zov_bench::param_box;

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

t_object *new_patcher()
{
    return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
}

// Float 0..127, exponent 2, loaded and gathered: the value goes in as a
// message, through the record's tick, and back out of the box's outlet.
void BM_parameter_float_to_outlet(benchmark::State &state)
{
    kernel();
    t_object *patcher = new_patcher();
    param_box *box = zov_bench::param_box_new(patcher);
    t_object *record = object_parameter_lookup(&box->ob, 0);
    object_attr_setfloat(record, gensym("parameter_exponent"), 2);
    object_method(object_parameter_get_hub(&box->ob), gensym("gatherandswap"));
    t_symbol *s_float = gensym("float");
    t_atom a;
    long i = 0;
    for (auto _ : state) {
        // A new value each time: an unchanged one would not be written.
        atom_setfloat(&a, static_cast<double>(i++ % 127) + 0.5);
        typedmess(box, s_float, 1, &a);
    }
    benchmark::DoNotOptimize(box->value);
    object_free(box);
    object_free(patcher);
}
BENCHMARK(BM_parameter_float_to_outlet);

// "p0", "p1", ...: written into a buffer, as GCC 12 warns falsely about
// concatenating into a temporary string at -O2.
t_symbol *numbered_name(long i)
{
    char name[32];
    std::snprintf(name, sizeof name, "p%ld", i);
    return gensym(name);
}

struct filled_hub {
    t_object *patcher = nullptr;
    std::vector<t_param_object *> records;

    filled_hub(long n, bool rising)
    {
        patcher = new_patcher();
        parameter_get_hub_for_patcher(patcher, 1);
        records.reserve(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i)
            records.push_back(zov_bench::param_record_unloaded(
                patcher, numbered_name(i), rising ? i : 0));
    }
    void enter()
    {
        for (t_param_object *r : records)
            param_object_loadfn(r);
    }
    t_param_hub *hub() const { return reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(patcher, 0)); }
    ~filled_hub()
    {
        std::vector<t_object *> owners;
        for (t_param_object *r : records)
            owners.push_back(r->owner);
        for (t_object *o : owners)
            object_free(o);
        object_free(patcher); // its hub frees the records it holds
    }
};

void per_record(benchmark::State &state, long n)
{
    state.counters["per_record"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}

// Records loading into the hub: both tables, and the hub's list in order.
void BM_hub_enter(benchmark::State &state)
{
    kernel();
    const long n = state.range(0);
    const bool rising = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto *h = new filled_hub(n, rising);
        state.ResumeTiming();
        h->enter();
        state.PauseTiming();
        delete h;
        state.ResumeTiming();
    }
    per_record(state, n);
}
BENCHMARK(BM_hub_enter)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1});

void BM_hub_gather_and_swap(benchmark::State &state)
{
    kernel();
    const long n = state.range(0);
    filled_hub h(n, true);
    h.enter();
    for (auto _ : state)
        param_hub_gatherandswap(h.hub());
    per_record(state, n);
}
BENCHMARK(BM_hub_gather_and_swap)->Arg(1000)->Arg(10000);

// Every host index once per iteration.
void BM_hub_lookup_by_index(benchmark::State &state)
{
    kernel();
    const long n = state.range(0);
    filled_hub h(n, true);
    h.enter();
    t_param_hub *hub = h.hub();
    param_hub_gatherandswap(hub);
    for (auto _ : state)
        for (long i = 0; i < n; ++i)
            benchmark::DoNotOptimize(param_hub_record_at(hub, i));
    per_record(state, n);
}
BENCHMARK(BM_hub_lookup_by_index)->Arg(1000)->Arg(10000);

// One name from the middle, through the hub's index: the same at both
// sizes, and nothing allocated.
void BM_hub_lookup_by_name(benchmark::State &state)
{
    kernel();
    const long n = state.range(0);
    filled_hub h(n, true);
    h.enter();
    param_hub_gatherandswap(h.hub());
    t_symbol *name = numbered_name(n / 2);
    t_object *hub = &h.hub()->ob;
    const long before = s_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(param_hub_get_param_index(hub, name));
    if (BENCH_COUNTS_MALLOC && s_allocations.load() != before)
        state.SkipWithError("a lookup by name allocated");
    if (!param_hub_first_named(h.hub(), name, true))
        state.SkipWithError("the name was not found");
}
BENCHMARK(BM_hub_lookup_by_name)->Arg(1000)->Arg(10000);

} // namespace
