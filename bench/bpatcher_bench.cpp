// Loading a patcher of 100 embedded patcher boxes that each load the same
// 50-box file, against a patcher of 100 abstraction boxes of that file, then
// freeing it; beside the file, and from another folder with the file found
// on the search path. The boxes should cost at most a fifth more than
// abstractions (compare instruction counts under callgrind where the times
// drift on a busy machine).
#include "bench_scratch.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr long kInnerBoxes = 50;
constexpr long kOuterBoxes = 100;

struct cheap {
    t_object ob;
    void *outlet;
};

t_class *s_cheap = nullptr;

void box_line(std::ofstream &f, long id, const std::string &fields, bool last)
{
    f << "   { \"box\" : { \"id\" : \"obj-" << id << "\", " << fields << ", \"patching_rect\" : [ 10.0, " << 30 * id
      << ".0, 90.0, 22.0 ] } }" << (last ? "\n" : ",\n");
}

// The inner file: an inlet, 48 cheap boxes and an outlet, corded in a row.
void write_inner()
{
    std::ofstream f(zov_bench::scratch() + "/bpbenchsub.zovpat");
    f << "{\n \"patcher\" : {\n  \"fileversion\" : 1,\n  \"boxes\" : [\n";
    for (long i = 1; i <= kInnerBoxes; ++i) {
        const char *fields = i == 1             ? "\"zovclass\" : \"inlet\""
                             : i == kInnerBoxes ? "\"zovclass\" : \"outlet\""
                                                : "\"zovclass\" : \"newobj\", \"text\" : \"bpbenchobj\"";
        box_line(f, i, fields, i == kInnerBoxes);
    }
    f << "  ],\n  \"lines\" : [\n";
    for (long i = 1; i < kInnerBoxes; ++i)
        f << "   { \"patchline\" : { \"source\" : [ \"obj-" << i << "\", 0 ], \"destination\" : [ \"obj-" << i + 1
          << "\", 0 ] } }" << (i + 1 < kInnerBoxes ? ",\n" : "\n");
    f << "  ]\n }\n}\n";
}

void write_outer(const std::string &name, const std::string &fields)
{
    std::filesystem::create_directories(zov_bench::scratch() + "/elsewhere");
    std::ofstream f(zov_bench::scratch() + "/" + name);
    f << "{\n \"patcher\" : {\n  \"fileversion\" : 1,\n  \"boxes\" : [\n";
    for (long i = 1; i <= kOuterBoxes; ++i)
        box_line(f, i, fields, i == kOuterBoxes);
    f << "  ],\n  \"lines\" : [ ]\n }\n}\n";
}

short folder_path(const std::string &folder)
{
    short id = 0;
    char leaf[512];
    path_frompathname(folder.c_str(), &id, leaf);
    return id;
}

void setup()
{
    static const bool done = [] {
        zov_bench::init();
        zov_patcher_init();
        zov_patcher_internals_init();
        t_class *c = class_new("bpbenchobj", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                                   auto *x = static_cast<cheap *>(object_alloc(s_cheap));
                                   if (x)
                                       x->outlet = outlet_new(x, nullptr);
                                   return x;
                               }),
                               nullptr, sizeof(cheap), nullptr, ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(+[](cheap *x) { outlet_bang(x->outlet); }), "bang", 0);
        class_register(_sym_box, c);
        s_cheap = c;
        write_inner();
        write_outer("bpbenchboxes.zovpat", "\"zovclass\" : \"bpatcher\", \"name\" : \"bpbenchsub.zovpat\"");
        write_outer("bpbenchabstractions.zovpat", "\"zovclass\" : \"newobj\", \"text\" : \"bpbenchsub\"");
        write_outer("elsewhere/bpbenchboxes.zovpat", "\"zovclass\" : \"bpatcher\", \"name\" : \"bpbenchsub.zovpat\"");
        write_outer("elsewhere/bpbenchabstractions.zovpat", "\"zovclass\" : \"newobj\", \"text\" : \"bpbenchsub\"");
        path_addnamed(1, zov_bench::scratch().c_str(), 0, 0);
        return true;
    }();
    (void)done;
}

void load_and_free(benchmark::State &state, const char *name, const std::string &folder = zov_bench::scratch())
{
    setup();
    const short path = folder_path(folder);
    for (auto _ : state) {
        void *p = fileload(name, path);
        if (!p) {
            state.SkipWithError("the patcher did not load");
            return;
        }
        object_free(p);
    }
    state.SetItemsProcessed(state.iterations() * kOuterBoxes);
}

void BM_embedded_boxes(benchmark::State &state)
{
    load_and_free(state, "bpbenchboxes.zovpat");
}
BENCHMARK(BM_embedded_boxes)->Unit(benchmark::kMillisecond);

void BM_abstractions(benchmark::State &state)
{
    load_and_free(state, "bpbenchabstractions.zovpat");
}
BENCHMARK(BM_abstractions)->Unit(benchmark::kMillisecond);

// The outer patcher in another folder: the inner file is found on the search path.
void BM_embedded_boxes_elsewhere(benchmark::State &state)
{
    load_and_free(state, "bpbenchboxes.zovpat", zov_bench::scratch() + "/elsewhere");
}
BENCHMARK(BM_embedded_boxes_elsewhere)->Unit(benchmark::kMillisecond);

void BM_abstractions_elsewhere(benchmark::State &state)
{
    load_and_free(state, "bpbenchabstractions.zovpat", zov_bench::scratch() + "/elsewhere");
}
BENCHMARK(BM_abstractions_elsewhere)->Unit(benchmark::kMillisecond);

}
