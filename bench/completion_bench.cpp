// The object box's completion: collecting a class query's candidates from
// 2,000 search records and 500 alias names, each name once regardless of
// case, against inserting the same 2,500 names into a hash set. Counted with
// callgrind: `completion_bench --plain collect N` against `--plain hashset N`
// (at most 3 times). Then the popup's ranking of those 2,500 names for the
// word "me" with 100 of them in the typing history and 10 favoured, against
// sorting them into the same four groups by comparing each with the word
// and looking it up in the history (`--plain rank N` against `--plain groups N`).
#include "ui/newobj/completion.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "ui/textfield/autocompletion_ranking.h"
#include "zov/hashtab.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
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

// The names to rank, the history and the favoured names.
struct ranking_inputs {
    autocompletion_names names;
    t_hashtab *history = nullptr;
    std::unordered_set<t_symbol *> favoured;
    ranking_inputs()
    {
        names = in().records;
        names.insert(names.end(), in().aliases.begin(), in().aliases.end());
        history = hashtab_new(0);
        for (size_t i = 0; i < names.size(); i += 25)
            hashtab_storelong(history, names[i], static_cast<t_atom_long>(i));
        for (size_t i = 7; i < names.size(); i += 250)
            favoured.insert(names[i]);
    }
};

ranking_inputs &ranking()
{
    static ranking_inputs x;
    return x;
}

long rank_pass()
{
    return static_cast<long>(autocompletion_rank("me", ranking().names, ranking().history, &ranking().favoured).size());
}

// What any ranking does: each name compared with the word in its case and
// in any case, looked up in the history, and put into one of four groups.
long groups_pass()
{
    autocompletion_names exact, same, other, rest;
    long recent = 0;
    for (t_symbol *name : ranking().names) {
        t_atom_long time = 0;
        recent += hashtab_lookuplong(ranking().history, name, &time) == 0;
        if (std::strcmp(name->s_name, "me") == 0)
            exact.push_back(name);
        else if (std::strncmp(name->s_name, "me", 2) == 0)
            same.push_back(name);
        else if (strncasecmp(name->s_name, "me", 2) == 0)
            other.push_back(name);
        else
            rest.push_back(name);
    }
    return static_cast<long>(exact.size() + same.size() + other.size() + rest.size()) + recent;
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

void BM_Rank(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rank_pass());
}
BENCHMARK(BM_Rank);

void BM_Groups(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(groups_pass());
}
BENCHMARK(BM_Groups);

int plain(const char *what, long n)
{
    long (*fn)() = !std::strcmp(what, "collect") ? collect_pass
                   : !std::strcmp(what, "hashset") ? hashset_pass
                   : !std::strcmp(what, "rank")    ? rank_pass
                   : !std::strcmp(what, "groups")  ? groups_pass
                                                   : nullptr;
    if (!fn)
        return 2;
    in();
    ranking();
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
