#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"

#include "zov/class.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Adds what it receives; with an outlet it passes the value on.
struct relay {
    t_object ob;
    void *out;
    t_atom_long total;
};

void *relay_int(relay *x, t_atom_long v)
{
    x->total += v;
    if (x->out)
        outlet_int(x->out, v);
    return nullptr;
}

t_class *relay_class()
{
    static t_class *c = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        t_class *made = class_new("outlet_bench_relay", nullptr, nullptr, sizeof(relay), nullptr, 0);
        class_addmethod(made, fn_cast<method>(&relay_int), "int", ATOM_LONG, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

relay *relay_new()
{
    return static_cast<relay *>(object_alloc(relay_class()));
}

// One outlet_int reaching range(0) connections; time per connection.
void fan_out(benchmark::State &state, const char *type)
{
    const long connections = static_cast<long>(state.range(0));
    relay *source = relay_new();
    void *o = outlet_new(source, type);
    std::vector<relay *> targets;
    for (long i = 0; i < connections; ++i) {
        targets.push_back(relay_new());
        outlet_add(o, targets.back());
    }
    t_atom_long v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(outlet_int(o, ++v));
    state.counters["ns_per_connection"] =
        benchmark::Counter(static_cast<double>(state.iterations() * connections),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    object_free(source);
    for (relay *t : targets)
        object_free(t);
}

// The target method was looked up when the connection was made.
void BM_outlet_int_typed(benchmark::State &state)
{
    fan_out(state, "int");
}
BENCHMARK(BM_outlet_int_typed)->Arg(1)->Arg(4)->Arg(16);

// Each send looks the target's "int" method up.
void BM_outlet_int_untyped(benchmark::State &state)
{
    fan_out(state, nullptr);
}
BENCHMARK(BM_outlet_int_untyped)->Arg(1)->Arg(4)->Arg(16);

// A chain of 10 objects, each passing the value to the next; time per hop.
void chain(benchmark::State &state, const char *type)
{
    constexpr long kLength = 10;
    std::vector<relay *> objects;
    for (long i = 0; i < kLength; ++i)
        objects.push_back(relay_new());
    for (long i = 0; i + 1 < kLength; ++i) {
        objects[static_cast<size_t>(i)]->out = outlet_new(objects[static_cast<size_t>(i)], type);
        outlet_add(objects[static_cast<size_t>(i)]->out, objects[static_cast<size_t>(i + 1)]);
    }
    void *start = outlet_new(nullptr, type);
    outlet_add(start, objects[0]);
    t_atom_long v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(outlet_int(start, ++v));
    state.counters["ns_per_hop"] = benchmark::Counter(static_cast<double>(state.iterations() * kLength),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    object_free(start);
    for (relay *x : objects)
        object_free(x);
}

void BM_outlet_chain_typed(benchmark::State &state)
{
    chain(state, "int");
}
BENCHMARK(BM_outlet_chain_typed);

void BM_outlet_chain_untyped(benchmark::State &state)
{
    chain(state, nullptr);
}
BENCHMARK(BM_outlet_chain_untyped);

// With tracing on every hop pushes, examines and pops its message-stack
// entry (no patcher: nothing stops).
void BM_outlet_chain_traced(benchmark::State &state)
{
    g_zov_trace.store(1);
    chain(state, "int");
    g_zov_trace.store(0);
}
BENCHMARK(BM_outlet_chain_traced);

}
