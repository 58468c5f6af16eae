// The object box's completion: collecting a class query's candidates from
// 2,000 search records and 500 alias names, each name once regardless of
// case, against inserting the same 2,500 names into a hash set. Counted with
// callgrind: `completion_bench --plain collect N` against `--plain hashset N`
// (at most 3 times).
#include "ui/newobj/completion.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct inputs {
    t_dictionary *found = nullptr;
    std::vector<t_symbol *> records, aliases;
    inputs()
    {
        zov_core_init(ZOV_TARGET_EDITOR_NODB);
        found = dictionary_new();
        std::vector<t_atom> rows;
        const char *kinds[] = {"object", "patcher", "fakeobject"};
        for (int i = 0; i < 2000; ++i) {
            // One in ten repeats an earlier name in capitals.
            std::string name = i % 10 == 9 ? "ME.NAME" + std::to_string(i - 9) : "me.name" + std::to_string(i);
            t_dictionary *row = dictionary_new();
            records.push_back(gensym(name.c_str()));
            dictionary_appendsym(row, gensym("_name"), records.back());
            dictionary_appendsym(row, gensym("_kind"), gensym(kinds[i % 3]));
            t_atom a;
            atom_setobj(&a, row);
            rows.push_back(a);
        }
        dictionary_appendatoms(found, gensym("results"), static_cast<long>(rows.size()), rows.data());
        for (int i = 0; i < 500; ++i)
            aliases.push_back(gensym(("mealias" + std::to_string(i)).c_str()));
    }
};

inputs &in()
{
    static inputs x;
    return x;
}

long collect_pass()
{
    long count = 0;
    t_symbol **names = nullptr, **kinds = nullptr;
    jnewobj_completion_collect(in().found, "me", 0, static_cast<long>(in().aliases.size()), in().aliases.data(),
                               &count, &names, &kinds);
    if (names)
        sysmem_freeptr(names);
    if (kinds)
        sysmem_freeptr(kinds);
    return count;
}

long hashset_pass()
{
    std::unordered_set<std::string> set;
    for (t_symbol *name : in().records)
        set.insert(name->s_name);
    for (t_symbol *name : in().aliases)
        set.insert(name->s_name);
    return static_cast<long>(set.size());
}

void BM_CompletionCollect(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(collect_pass());
}
BENCHMARK(BM_CompletionCollect);

void BM_HashSetInsert(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(hashset_pass());
}
BENCHMARK(BM_HashSetInsert);

int plain(const char *what, long n)
{
    long (*fn)() = !std::strcmp(what, "collect") ? collect_pass : !std::strcmp(what, "hashset") ? hashset_pass : nullptr;
    if (!fn)
        return 2;
    in();
    long total = 0;
    for (long i = 0; i < n; ++i)
        total += fn();
    return total > 0 ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]));
    in();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
