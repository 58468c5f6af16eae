/*
 * Times two container operations: looking up 50 symbol keys in turn, with the table's read-only
 * setting at 0 and at 1, and walking a 1,000-item list with a callback. Both benchmarks call
 * start() before they make a symbol or container, and build their data outside the timed loop.
 */
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void start()
{
    // The initializer of a static local runs once, so the core is set up a single time however
    // often the benchmarks are entered.
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return true;
    }();
    (void)started;
}

std::vector<symbol *> keys(int n)
{
    std::vector<symbol *> out;
    for (int i = 0; i < n; ++i)
        out.push_back(gensym(("bench_key_" + std::to_string(i)).c_str()));
    return out;
}

// A lookup is one modulo and a short slot walk; a read-only table (as every
// registered class's) takes no lock for it.
void BM_hashtab_lookup(benchmark::State &state)
{
    start();
    hashtab *t = hashtab_new(0);
    hashtab_readonly(t, state.range(0));
    std::vector<symbol *> k = keys(50);
    for (size_t i = 0; i < k.size(); ++i)
        hashtab_storelong(t, k[i], static_cast<t_atom_long>(i));
    size_t i = 0;
    for (auto _ : state) {
        void *v;
        benchmark::DoNotOptimize(hashtab_lookup(t, k[i], &v));
        // Cycles through the keys: after index 49, (49 + 1) % 50 goes back to 0.
        i = (i + 1) % k.size();
    }
    object_free(t);
}
BENCHMARK(BM_hashtab_lookup)->Arg(0)->Arg(1)->ArgName("readonly");

void *count_item(void *, void *n)
{
    ++*static_cast<long *>(n);
    return nullptr;
}

// A walk allocates nothing and releases the lock around every call.
void BM_linklist_funall(benchmark::State &state)
{
    start();
    linklist *l = linklist_new();
    linklist_flags(l, CONTAINER_FLAG_DATA);
    // Items are integers cast to pointers, counted from 1 so that none is null.
    for (long i = 1; i <= state.range(0); ++i)
        linklist_append(l, reinterpret_cast<void *>(i));
    long n = 0;
    for (auto _ : state)
        linklist_funall(l, reinterpret_cast<method>(reinterpret_cast<void (*)()>(count_item)), &n);
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(l);
}
BENCHMARK(BM_linklist_funall)->Arg(1000);

}
