// The string processing objects at 1,000 and 10,000 characters: time per
// character and allocations per bang once warm, for string.reverse,
// string.replaceall (one match in four characters at each size) and
// string.toarray (one piece in four).
#include "allocation_counter.h"
#include "bench_values.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench_values;

// n characters of "aé b" repeated: two-byte characters among one-byte ones.
std::string text(long n)
{
    const char *unit[] = {"a", "\xC3\xA9", " ", "b"};
    std::string t;
    for (long i = 0; i < n; ++i)
        t += unit[i % 4];
    return t;
}

void run_bangs(benchmark::State &state, const char *classname, const char *args)
{
    start();
    const long n = state.range(0);
    t_object *x = make_box(classname, args);
    send_named(x, 0, "string", register_string(text(n)));
    t_symbol *bang = gensym("bang");
    for (int i = 0; i < 3; ++i)
        typedmess(x, bang, 0, nullptr);
    const long before = s_allocations.load();
    for (auto _ : state)
        typedmess(x, bang, 0, nullptr);
    report(state, n, before, s_allocations);
    object_free(x);
}

void BM_string_reverse(benchmark::State &state)
{
    run_bangs(state, "string.reverse", "");
}

void BM_string_replaceall(benchmark::State &state)
{
    run_bangs(state, "string.replaceall", "b xyz");
}

void BM_string_toarray(benchmark::State &state)
{
    run_bangs(state, "string.toarray", "");
}

BENCHMARK(BM_string_reverse)->Arg(1000)->Arg(10000);
BENCHMARK(BM_string_replaceall)->Arg(1000)->Arg(10000);
BENCHMARK(BM_string_toarray)->Arg(1000)->Arg(10000);

}
