// The reference bar's contains filter against a plain strstr loop over the
// same texts, in the same run: 10,000 entries with names and digests,
// filtered per key; and the query list's over 13 categories of 1,000 names
// (target for both: at most 2 times the loop). Each measured pass is a
// function of its own, named run_<benchmark>, so that callgrind counts the
// passes and not the set-up: --toggle-collect='run_<benchmark>*'.
#include "ui/sidebars/gui/querylist.h"
#include "ui/sidebars/gui/refbar.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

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

// Fills a reference bar with generated entries and a query list with names from a query class
// defined here, then sends each the same four filter patterns. Beside each stands a strstr loop
// over the names and digests read back from the bar, or the names read back from the list, so both
// sides search the same strings. The fixtures are built on first use, outside the timed loops. The
// query list's fixture depends on the reference bar's, which starts the kernel and owns the
// patcher both boxes are created with.
constexpr long kEntries = 10000;
// The patterns differ in how much they match. Among the numbers 0 to 9999, "7" occurs in 3,439 and
// "73" in 299, while "xyz" occurs in no generated text and forces a search of each one to its end.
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
        // Entered as a reference, so freeing this dictionary below leaves the patcher alive. The
        // destructor frees it, and the query list's fixture uses it again.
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
        // One category was sent, so its entries are read from section 0. The pointers are borrowed
        // from the symbols, not copied.
        for (t_objectinfo *e : (*box->sections)[0].items) {
            names.push_back(e->name->s_name);
            digests.push_back(e->digest ? e->digest->s_name : nullptr);
        }
    }
    ~reference()
    {
        // The box goes before the patcher it was created with.
        object_free(box);
        object_free(patcher);
    }
};

reference &shared()
{
    static reference r;
    return r;
}

// One key after the other, as typed.
__attribute__((noinline)) void run_filter_contains(t_object *box)
{
    t_atom a;
    for (const char *p : kPatterns) {
        atom_setsym(&a, gensym(p));
        // The filter is reached by message name, so the dispatch is part of the measured cost.
        object_method_typed(box, gensym("perform_filter_contains"), 1, &a, nullptr);
    }
}

void filter_contains(benchmark::State &state)
{
    reference &r = shared();
    for (auto _ : state)
        run_filter_contains(&r.box->box.b_ob);
    state.SetItemsProcessed(state.iterations() * kEntries * 4);
}
// A fixed count gives the filter and its loop the same number of passes, so their callgrind totals
// compare directly.
BENCHMARK(filter_contains)->Iterations(20);

__attribute__((noinline)) void run_strstr_loop(const reference &r)
{
    for (const char *p : kPatterns) {
        long marked = 0;
        // An entry counts once: the digest is searched only when the name has no match, and a
        // missing digest is skipped.
        for (size_t i = 0; i < r.names.size(); ++i)
            marked += std::strstr(r.names[i], p) || (r.digests[i] && std::strstr(r.digests[i], p));
        benchmark::DoNotOptimize(marked);
    }
}

void strstr_loop(benchmark::State &state)
{
    reference &r = shared();
    for (auto _ : state)
        run_strstr_loop(r);
    state.SetItemsProcessed(state.iterations() * kEntries * 4);
}
BENCHMARK(strstr_loop)->Iterations(20);

// A query that knows 1,000 names in every category.
constexpr long kPerCategory = 1000;

// Set by register_query, which must run before query_new can allocate anything.
t_class *s_query = nullptr;

void *query_new(t_symbol *)
{
    return object_alloc(s_query);
}

// Hands back two parallel arrays, a name and a kind at each index: index 42 holds "abstraction42"
// and "patcher". Both are newly allocated on each call and no pointer is kept here, so they are
// the caller's to release.
void *query_execute(t_object *, long *n, t_symbol ***names, t_symbol ***kinds)
{
    *n = kPerCategory;
    *names = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * kPerCategory));
    *kinds = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * kPerCategory));
    for (long i = 0; i < kPerCategory; ++i) {
        (*names)[i] = gensym(("abstraction" + std::to_string(i)).c_str());
        (*kinds)[i] = gensym("patcher");
    }
    return nullptr;
}

void register_query()
{
    s_query = class_new("querykind", fn_cast<method>(query_new), nullptr, sizeof(t_object), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(s_query, fn_cast<method>(query_execute), "execute", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_query);
}

struct queries {
    t_object *box = nullptr;
    std::vector<const char *> names;
    queries()
    {
        // Must come first. It starts the kernel if no earlier benchmark has, and the class
        // registration below needs that. It also supplies the patcher.
        reference &r = shared();
        register_query();
        querylist_initclass();
        t_dictionary *d = dictionary_new();
        dictionary_appendobject_flags(d, gensym("#P"), r.patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, gensym("querylist"), 1, &a));
        object_free(d);
        // Without categories the names stay empty, and the loop over them then has nothing to
        // search.
        if (const reflist::Sections *c = querylist_categories())
            for (const auto &s : c->all())
                for (t_objectinfo *e : s->items)
                    names.push_back(e->name->s_name);
    }
};


// The query list's filter takes the same keys (a function of its own, not
// folded into the reference bar's).
__attribute__((noinline)) void run_querylist_filter(const queries &q)
{
    t_atom a;
    for (const char *p : kPatterns) {
        atom_setsym(&a, gensym(p));
        object_method_typed(q.box, gensym("perform_filter_contains"), 1, &a, nullptr);
    }
}

queries &shared_queries()
{
    // The constructor calls shared(), so the reference fixture is complete before this one and is
    // destroyed after it.
    static queries q;
    return q;
}

void querylist_filter(benchmark::State &state)
{
    queries &q = shared_queries();
    for (auto _ : state)
        run_querylist_filter(q);
    // Uses the number of names actually gathered, times the four patterns.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(q.names.size()) * 4);
}
BENCHMARK(querylist_filter)->Iterations(20);

__attribute__((noinline)) void run_strstr_names_loop(const queries &q)
{
    for (const char *p : kPatterns) {
        long marked = 0;
        // Names alone are searched here, one strstr each, with no digest to fall back on as in
        // run_strstr_loop.
        for (const char *name : q.names)
            marked += std::strstr(name, p) != nullptr;
        benchmark::DoNotOptimize(marked);
    }
}

void strstr_names_loop(benchmark::State &state)
{
    queries &q = shared_queries();
    for (auto _ : state)
        run_strstr_names_loop(q);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(q.names.size()) * 4);
}
BENCHMARK(strstr_names_loop)->Iterations(20);

}

BENCHMARK_MAIN();
