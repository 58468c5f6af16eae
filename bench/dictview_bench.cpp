// Building a dictionary viewer's tree: a clone of a 10,000-key dictionary
// turned into items may take up to 2 times cloning it and making as many
// bare toolkit tree items. Both in one run.
#include "ui/dictview/dictview_component.h"

#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace {

struct bare_item : juce::TreeViewItem {
    bool mightContainSubItems() override { return false; }
};

// Keys with numbers, symbols and, every tenth, a small dictionary.
t_dictionary *big_dictionary()
{
    t_dictionary *d = dictionary_new();
    for (int i = 0; i < 10000; ++i) {
        t_symbol *key = gensym(("key" + std::to_string(i)).c_str());
        if (i % 10 == 0) {
            t_dictionary *sub = dictionary_new();
            dictionary_appendlong(sub, gensym("n"), i);
            dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(sub));
        } else if (i % 2) {
            dictionary_appendlong(d, key, i);
        } else {
            dictionary_appendsym(d, key, gensym("value"));
        }
    }
    return d;
}

t_dictionary *s_dictionary = nullptr;

void BM_dictview_tree_of_10000_keys(benchmark::State &state)
{
    for (auto _ : state) {
        DictViewBranchItem root("root");
        t_dictionary *clone = dictionary_clone(s_dictionary);
        dictview_add_dictionary(&root, clone, nullptr);
        object_free(clone);
        benchmark::DoNotOptimize(root.getNumSubItems());
    }
}
BENCHMARK(BM_dictview_tree_of_10000_keys)->Unit(benchmark::kMillisecond);

void BM_clone_and_10000_bare_items(benchmark::State &state)
{
    for (auto _ : state) {
        bare_item root;
        t_dictionary *clone = dictionary_clone(s_dictionary);
        for (int i = 0; i < 10000; ++i)
            root.addSubItem(new bare_item);
        object_free(clone);
        benchmark::DoNotOptimize(root.getNumSubItems());
    }
}
BENCHMARK(BM_clone_and_10000_bare_items)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    zov_core_init(0x20);
    s_dictionary = big_dictionary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    object_free(s_dictionary);
    zov_core_deinit();
    return 0;
}
