/*
 * Times an integer travelling through ten objects in a row, once through "+" boxes with the
 * argument 0 and once through bare relays that only pass it on, so the difference shows what the
 * operator adds to a hop. Both benchmarks wire their chain before the timed loop, feed it from an
 * outlet that has no owner, and share one report. The kernel has to be started before any class or
 * object is made; the relay side gets there through relay_class.
 */
#include "core/object/messages/dispatch.h"
#include "objects/control/numbers/operator.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr long kLength = 10;

// The plain typed hop of outlet_bench, built here so both run on one build.
struct relay {
    // The header stays first, so a pointer to a relay is also a pointer to its t_object.
    t_object ob;
    void *out;
};

void *relay_int(relay *x, t_atom_long v)
{
    if (x->out)
        outlet_int(x->out, v);
    return nullptr;
}

void kernel_start()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count; the static makes the start happen once.
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        obj2_init();
        return true;
    }();
    (void)started;
}

t_class *relay_class()
{
    static t_class *c = [] {
        kernel_start();
        t_class *made = class_new("operator_bench_relay", nullptr, nullptr, sizeof(relay), nullptr, 0);
        class_addmethod(made, fn_cast<method>(&relay_int), "int", ATOM_LONG, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

void report(benchmark::State &state)
{
    // The rate is hops per second and the inversion makes it seconds per hop: 1,000 iterations in
    // 200 microseconds are 10,000 hops, or 20 ns each.
    state.counters["ns_per_hop"] = benchmark::Counter(static_cast<double>(state.iterations() * kLength),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Ten "+ 0" in a row, the first fed by an outlet: time per hop.
void BM_operator_chain_plus(benchmark::State &state)
{
    kernel_start();
    t_atom zero;
    atom_setlong(&zero, 0);
    std::vector<t_object *> ops;
    for (long i = 0; i < kLength; ++i)
        ops.push_back(static_cast<t_object *>(object_new_typed(gensym("box"), gensym("+"), 1, &zero)));
    // Nine connections for ten objects; the last operator's outlet leads nowhere.
    for (long i = 0; i + 1 < kLength; ++i)
        outlet_add(outlet_nth(ops[static_cast<size_t>(i)], 0), ops[static_cast<size_t>(i + 1)]);
    void *start = outlet_new(nullptr, "int");
    outlet_add(start, ops[0]);
    t_atom_long v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(outlet_int(start, ++v));
    report(state);
    // No object owns this outlet, so it is freed by hand, ahead of the objects it points to.
    object_free(start);
    for (t_object *x : ops)
        object_free(x);
}
BENCHMARK(BM_operator_chain_plus);

void BM_relay_chain_typed(benchmark::State &state)
{
    std::vector<relay *> objects;
    for (long i = 0; i < kLength; ++i)
        objects.push_back(static_cast<relay *>(object_alloc(relay_class())));
    for (long i = 0; i + 1 < kLength; ++i) {
        objects[static_cast<size_t>(i)]->out = outlet_new(objects[static_cast<size_t>(i)], "int");
        outlet_add(objects[static_cast<size_t>(i)]->out, objects[static_cast<size_t>(i + 1)]);
    }
    void *start = outlet_new(nullptr, "int");
    outlet_add(start, objects[0]);
    t_atom_long v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(outlet_int(start, ++v));
    report(state);
    object_free(start);
    for (relay *x : objects)
        object_free(x);
}
BENCHMARK(BM_relay_chain_typed);

}
