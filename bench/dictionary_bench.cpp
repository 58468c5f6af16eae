// Dictionary look-ups stay a hash on the key's address and a short slot
// walk however many keys there are: growth keeps chains at most 16 long.
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return true;
    }();
    (void)started;
}

std::vector<t_symbol *> keys(long n)
{
    std::vector<t_symbol *> out;
    for (long i = 0; i < n; ++i)
        out.push_back(gensym(("db" + std::to_string(i)).c_str()));
    return out;
}

// The time per read should not grow with the number of keys.
void BM_dictionary_getlong(benchmark::State &state)
{
    start();
    t_dictionary *d = dictionary_new();
    std::vector<t_symbol *> k = keys(state.range(0));
    for (size_t i = 0; i < k.size(); ++i)
        dictionary_appendlong(d, k[i], static_cast<t_atom_long>(i));
    size_t i = 0;
    for (auto _ : state) {
        t_atom_long v;
        benchmark::DoNotOptimize(dictionary_getlong(d, k[i], &v));
        i = (i + 1) % k.size();
    }
    object_free(d);
}
BENCHMARK(BM_dictionary_getlong)->Arg(50)->Arg(5000)->Arg(100000)->ArgName("keys");

// Building a dictionary is linear: each growth moves the entries once into
// a table four to eight times larger.
void BM_dictionary_build(benchmark::State &state)
{
    start();
    std::vector<t_symbol *> k = keys(state.range(0));
    for (auto _ : state) {
        t_dictionary *d = dictionary_new();
        for (size_t i = 0; i < k.size(); ++i)
            dictionary_appendlong(d, k[i], static_cast<t_atom_long>(i));
        object_free(d);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_dictionary_build)->Arg(1000)->Arg(100000)->ArgName("keys");

// The appends alone, while a dictionary grows to range(0) keys that are
// existing symbols; time per key.
void BM_dictionary_append(benchmark::State &state)
{
    start();
    std::vector<t_symbol *> k = keys(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        t_dictionary *d = dictionary_new();
        state.ResumeTiming();
        for (size_t i = 0; i < k.size(); ++i)
            dictionary_appendlong(d, k[i], static_cast<t_atom_long>(i));
        state.PauseTiming();
        object_free(d);
        state.ResumeTiming();
    }
    state.counters["ns_per_key"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_dictionary_append)->Arg(1000)->ArgName("keys");

}
