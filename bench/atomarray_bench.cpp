#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/zstring.h"

#include <benchmark/benchmark.h>

namespace {

void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        atomarray_init();
        string_initclass();
        return true;
    }();
    (void)started;
}

// Growth doubles the storage, so building a list of N atoms one append at
// a time costs amortised constant time per atom: the time per item stays
// flat as N grows.
void BM_atomarray_append(benchmark::State &state)
{
    start();
    const long n = static_cast<long>(state.range(0));
    t_atom a;
    atom_setlong(&a, 1);
    for (auto _ : state) {
        t_atomarray *x = atomarray_new(0, nullptr);
        for (long i = 0; i < n; ++i)
            atomarray_appendatom(x, &a);
        benchmark::DoNotOptimize(x->av);
        object_free(x);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_atomarray_append)->RangeMultiplier(16)->Range(256, 1 << 20)->Complexity(benchmark::oN);

// A string grows by what is appended plus 512 bytes, so short appends
// mostly land in room already there.
void BM_string_append(benchmark::State &state)
{
    start();
    const long n = static_cast<long>(state.range(0));
    for (auto _ : state) {
        t_string *x = string_new("");
        for (long i = 0; i < n; ++i)
            string_append(x, "word ");
        benchmark::DoNotOptimize(x->s_text);
        object_free(x);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_string_append)->Arg(1000);

}
