#include "zov/symbol.h"

#include <benchmark/benchmark.h>


namespace {

// A predefined name: found in the static table.
void BM_gensym_existing_static(benchmark::State &state)
{
    mess_init();
    for (auto _ : state)
        benchmark::DoNotOptimize(gensym("anything"));
}
BENCHMARK(BM_gensym_existing_static);

// A name made at run time: found on its chain.
void BM_gensym_existing(benchmark::State &state)
{
    mess_init();
    gensym("bench_existing_name");
    for (auto _ : state)
        benchmark::DoNotOptimize(gensym("bench_existing_name"));
}
BENCHMARK(BM_gensym_existing);

// Each name is new; the counter in it is stepped in place so that making the
// name costs next to nothing. It lies within the 16 hashed characters, so the
// names spread over the chains.
void BM_gensym_new(benchmark::State &state)
{
    mess_init();
    static char name[] = "n_0000000000";
    for (auto _ : state) {
        for (char *d = name + sizeof name - 2; *d != '_'; --d) {
            if (*d != '9') {
                ++*d;
                break;
            }
            *d = '0';
        }
        benchmark::DoNotOptimize(gensym(name));
    }
}
// A patcher program holds some tens of thousands of names; far more would
// only measure walks along overfull chains.
BENCHMARK(BM_gensym_new)->Iterations(50000);

}
