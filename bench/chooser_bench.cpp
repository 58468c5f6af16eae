// "append" of 10,000 items to a chooser, then "sort", beside building and
// stable-sorting the same texts in a std::vector with the same comparison;
// the chooser's run may take at most 1.5 times the vector's.
#include "browsers/chooser/chooser.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/jdataview.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int items = 10000;

// The same texts both sides: "item N" with N scrambled so the sort works.
std::vector<std::string> texts()
{
    std::vector<std::string> out;
    out.reserve(items);
    for (int i = 0; i < items; ++i) {
        char t[32];
        // 7919 shares no factor with 10,000, so each number from 0 to 9999 turns up exactly once:
        // i = 1 gives 7919, i = 2 gives 5838. The largest product is about 79 million, well within
        // an int.
        std::snprintf(t, sizeof t, "Item %d", (i * 7919) % items);
        out.emplace_back(t);
    }
    return out;
}

void BM_chooser_append_sort(benchmark::State &state)
{
    t_object *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_object *box = newobject_sprintf(patcher, "@zovclass chooser @patching_rect 0 0 100 100");
    const std::vector<std::string> all = texts();
    // The symbols and their atoms are made before timing starts, so the loop measures the messages
    // and not gensym.
    std::vector<t_atom> symbols(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        atom_setsym(&symbols[i], gensym(all[i].c_str()));
    t_atom up;
    atom_setlong(&up, 1);
    for (auto _ : state) {
        // Each pass has to start from an empty list; without this the chooser would grow by 10,000
        // items per iteration.
        object_method_typed(box, gensym("clear"), 0, nullptr, nullptr);
        for (t_atom &s : symbols)
            object_method_typed(box, gensym("append"), 1, &s, nullptr);
        object_method_typed(box, gensym("sort"), 1, &up, nullptr);
    }
    // The box was created inside this patcher and goes with it, so it isn't freed separately.
    object_free(patcher);
}
BENCHMARK(BM_chooser_append_sort)->Unit(benchmark::kMillisecond);

void BM_vector_append_sort(benchmark::State &state)
{
    const std::vector<std::string> all = texts();
    // Starting from symbols as well, this side copies each text out of s_name inside the timed
    // loop.
    std::vector<t_symbol *> symbols;
    for (const std::string &t : all)
        symbols.push_back(gensym(t.c_str()));
    for (auto _ : state) {
        std::vector<std::string> list;
        for (t_symbol *s : symbols)
            list.emplace_back(s->s_name);
        std::stable_sort(list.begin(), list.end(), [](const std::string &a, const std::string &b) {
            // The order is by text without regard to case, so "Item 10" comes before "Item 2".
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        // Keeps the compiler from dropping a sorted list that nothing reads.
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_vector_append_sort)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    // The core comes first, and the patcher and chooser classes must be registered before a
    // benchmark creates objects of them by name.
    zov_core_init(0x06);
    zov_patcher_init();
    jdataview_initclass();
    chooser_initclass();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
