// The reference bar's contains filter against a plain strstr loop over the
// same texts, in the same run (compare under callgrind with
// --toggle-collect on each benchmark's function): 10,000 entries with names
// and digests, filtered per key (target: at most 2 times the loop).
#include "ui/sidebars/gui/refbar.h"

#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kEntries = 10000;
const char *const kPatterns[] = {"7", "73", "ent 42", "xyz"};

struct reference {
    t_object *patcher = nullptr;
    t_refbar *box = nullptr;
    std::vector<const char *> names, digests;
    reference()
    {
        zov_core_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        refbar_initclass();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_dictionary *d = dictionary_new();
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_refbar *>(object_new_typed(_sym_box, gensym("refbar"), 1, &a));
        object_free(d);
        t_dictionary *categories = dictionary_new();
        t_dictionary *objects = dictionary_new();
        for (long i = 0; i < kEntries; ++i) {
            const std::string name = "object" + std::to_string(i);
            t_dictionary *e = dictionary_new();
            dictionary_appendsym(e, gensym("digest"), gensym(("the digest of entry " + std::to_string(i)).c_str()));
            dictionary_appenddictionary(objects, gensym(name.c_str()), reinterpret_cast<t_object *>(e));
        }
        dictionary_appenddictionary(categories, gensym("objects"), reinterpret_cast<t_object *>(objects));
        object_method(box, gensym("dictionary_categories"), categories);
        object_free(categories);
        for (t_objectinfo *e : (*box->sections)[0].items) {
            names.push_back(e->name->s_name);
            digests.push_back(e->digest ? e->digest->s_name : nullptr);
        }
    }
    ~reference()
    {
        object_free(box);
        object_free(patcher);
    }
};

reference &shared()
{
    static reference r;
    return r;
}

void filter_contains(benchmark::State &state)
{
    reference &r = shared();
    t_atom a;
    for (auto _ : state)
        for (const char *p : kPatterns) {
            atom_setsym(&a, gensym(p));
            object_method_typed(r.box, gensym("perform_filter_contains"), 1, &a, nullptr);
        }
    state.SetItemsProcessed(state.iterations() * kEntries * 4);
}
BENCHMARK(filter_contains)->Iterations(20);

void strstr_loop(benchmark::State &state)
{
    reference &r = shared();
    for (auto _ : state)
        for (const char *p : kPatterns) {
            long marked = 0;
            for (size_t i = 0; i < r.names.size(); ++i)
                marked += std::strstr(r.names[i], p) || (r.digests[i] && std::strstr(r.digests[i], p));
            benchmark::DoNotOptimize(marked);
        }
    state.SetItemsProcessed(state.iterations() * kEntries * 4);
}
BENCHMARK(strstr_loop)->Iterations(20);

}

BENCHMARK_MAIN();
