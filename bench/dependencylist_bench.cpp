// A patcher whose own dependency list names 200 patcher files of 20 boxes:
// the first build loads and walks every file; a refresh after touching only
// the top patcher copies their entries instead (it should cost at most a
// quarter of the first build; compare instruction counts under callgrind
// in one run, where the times drift on a busy machine).
#include "bench_scratch.h"

#include "core/object/messages/dispatch.h"
#include "database/dependency_list.h"
#include "patcher/record/jpatcher.h"
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr long kFiles = 200;
constexpr long kBoxes = 20;

// The constructor lambda in top() captures nothing, as its conversion to a plain function pointer
// demands, so it finds the class to allocate through this static. It has to be set before a
// patcher with these boxes is loaded.
t_class *s_cheap = nullptr;

// Writes a minimal patcher in JSON, overwriting a file of that name. Box i sits at height 30 * i,
// so the second is at 60. The last box gets no comma after it, which JSON would reject; with 0
// boxes the list is empty and still valid.
void write_patcher(const std::string &name, long boxes)
{
    std::ofstream f(zov_bench::scratch() + "/" + name);
    f << "{\n \"patcher\" : {\n  \"fileversion\" : 1,\n  \"boxes\" : [\n";
    for (long i = 1; i <= boxes; ++i)
        f << "   { \"box\" : { \"id\" : \"obj-" << i
          << "\", \"zovclass\" : \"newobj\", \"text\" : \"depbenchobj\", \"patching_rect\" : [ 10.0, " << 30 * i
          << ".0, 90.0, 22.0 ] } }" << (i == boxes ? "\n" : ",\n");
    f << "  ],\n  \"lines\" : [ ]\n }\n}\n";
}

// Sets everything up once and gives both benchmarks the same patcher, so files are written only on
// the first call. The result is null if the top file fails to load.
t_object *top()
{
    static t_object *patcher = [] {
        zov_bench::init();
        zov_patcher_init();
        zov_patcher_internals_init();
        t_class *c = class_new("depbenchobj", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                                   return object_alloc(s_cheap);
                               }),
                               nullptr, sizeof(t_object), nullptr, ATOM_VARARGS, 0);
        class_register(_sym_box, c);
        s_cheap = c;
        dependencylist_initclass();
        char name[64];
        for (long i = 0; i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "depbench%03ld.zovpat", i);
            write_patcher(name, kBoxes);
        }
        // The top patcher has a single box, which leaves nearly all the work to the 200 files it
        // depends on.
        write_patcher("depbenchtop.zovpat", 1);
        path_addnamed(1, zov_bench::scratch().c_str(), 0, 0);
        short folder = 0;
        char leaf[512];
        path_frompathname(zov_bench::scratch().c_str(), &folder, leaf);
        auto *p = static_cast<t_object *>(fileload("depbenchtop.zovpat", folder));
        // The name format has to match the one used for writing: 7 gives "depbench007.zovpat" in
        // both loops. The test of p skips this when the load failed.
        for (long i = 0; p && i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "depbench%03ld.zovpat", i);
            jpatcher_adddependency(p, gensym(name), 0);
        }
        return p;
    }();
    return patcher;
}

void BM_first_build(benchmark::State &state)
{
    t_object *p = top();
    for (auto _ : state) {
        t_dependencylist *list = dependencylist_new(p);
        // A list of another size would mean that files were not found, and the time would then
        // describe less work than is claimed.
        if (dependencylist_getsize(list) != kFiles) {
            state.SkipWithError("the files were not listed");
            return;
        }
        dependencylist_free(list);
    }
    // Counting files rather than builds gives both benchmarks the same unit, files per second.
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_first_build)->Unit(benchmark::kMillisecond);

void BM_refresh(benchmark::State &state)
{
    t_object *p = top();
    // Built outside the timed loop, so the first build is left out of the refresh figures; the
    // same list is then refreshed over and over.
    t_dependencylist *list = dependencylist_new(p);
    for (auto _ : state) {
        dependencylist_refresh(list);
        benchmark::DoNotOptimize(dependencylist_getsize(list));
    }
    dependencylist_free(list);
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_refresh)->Unit(benchmark::kMillisecond);

}
