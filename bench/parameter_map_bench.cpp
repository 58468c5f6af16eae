// A stream of control changes driving one mapped Float parameter, with ten
// top-level patchers holding 10 or 1,000 mappings each; and the plain set
// by name of the same values, which every driven event ends in. An event
// touches only its own source's targets and finds them through the index
// (a pointer comparison for a stream from one controller), so its cost
// should not grow with the tables, and should stay small beside the set.
//
// Under callgrind: with ZOV_CALLGRIND set only the timed loops are counted,
//   ZOV_CALLGRIND=1 valgrind --tool=callgrind --instr-atstart=no
//     bench/parameter_map_bench --benchmark_filter='counted/cc_event/10/0/'
// counts 2,000 events.
#include "bench/bench_params.h"
#include "patcher/record/jpatcher.h"
#include "zov/kernel.h"
#include "zov/parameter_api.h"
#include "zov/parameter_map.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void kernel()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_early_init();
        zov_patcher_init();
        return true;
    }();
    (void)started;
}

struct counted {
    counted()
    {
        if (std::getenv("ZOV_CALLGRIND"))
            CALLGRIND_START_INSTRUMENTATION;
    }
    ~counted()
    {
        if (std::getenv("ZOV_CALLGRIND"))
            CALLGRIND_STOP_INSTRUMENTATION;
    }
};

t_dictionary *description(const std::string &src, const std::string &dst)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("srctype"), gensym("midi"));
    dictionary_appendsym(d, gensym("srcname"), gensym(src.c_str()));
    dictionary_appendsym(d, gensym("dstname"), gensym(dst.c_str()));
    dictionary_appendfloat(d, gensym("min"), 0);
    dictionary_appendfloat(d, gensym("zez"), 127);
    return d;
}

// Ten patchers with n mappings each; the first one's "driven" is mapped to
// controller 7 on the first channel, every other mapping to a control the
// stream never sends. With parameters false only "driven" exists (the other
// mappings name parameters that are not there), so the set by name costs
// the same at every size and the figures show the tables alone; with
// parameters true every mapping has its parameter, and the hub's set by
// name walks its records.
struct tables {
    std::vector<t_object *> patchers;
    std::vector<zov_bench::param_box *> boxes;

    tables(long n, bool parameters)
    {
        for (int t = 0; t < 10; ++t) {
            auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
            patchers.push_back(patcher);
            parameter_map_initpatcher(patcher);
            for (long i = 0; i < n; ++i) {
                std::string name = t == 0 && i == 0 ? std::string("driven") : std::string("p").append(std::to_string(i));
                if (parameters || (t == 0 && i == 0)) {
                    zov_bench::param_box *b = zov_bench::param_box_new(patcher);
                    boxes.push_back(b);
                    auto *r = reinterpret_cast<t_param_object *>(object_parameter_lookup(&b->ob, 0));
                    object_attr_setsym(r, gensym("parameter_longname"), gensym(name.c_str()));
                    object_attr_setfloat(r, gensym("parameter_mmax"), 127);
                }
                // Sources other than controller 7 on channel 0: channels 1 and up.
                std::string src = t == 0 && i == 0 ? "7.ctrl.0.chan.midi"
                                                   : std::to_string(i % 128) + ".ctrl." +
                                                         std::to_string(1 + i / 128) + ".chan.midi";
                t_dictionary *d = description(src, name);
                parameter_map_docreate_direct(patcher, d);
                object_free(d);
            }
        }
    }
    ~tables()
    {
        for (zov_bench::param_box *b : boxes)
            object_free(b);
        for (t_object *p : patchers)
            object_free(p);
    }
};

void BM_cc_event(benchmark::State &state)
{
    kernel();
    tables t(state.range(0), state.range(1) != 0);
    t_midi_eventnotification n{3, 7, 0, 0, nullptr, 0};
    unsigned char v = 0;
    // Warm: first calls settle the caches and the thread's stack record.
    for (int i = 0; i < 200; ++i)
        parameter_map_global_midievent(&n);
    {
        counted c;
        for (auto _ : state) {
            v = static_cast<unsigned char>((v + 1) & 0x7F);
            n.data2 = v;
            parameter_map_global_midievent(&n);
        }
    }
    if (t.boxes.front()->value != v || parameter_map_mapcount_forsource(t.patchers.back(), gensym("midi")) != state.range(0))
        state.SkipWithError("the mapped parameter was not driven");
}
BENCHMARK(BM_cc_event)->Args({10, 0})->Args({1000, 0})->Args({10, 1})->Args({1000, 1});

// The set every driven event ends in, with the same values.
void BM_plain_set(benchmark::State &state)
{
    kernel();
    tables t(state.range(0), state.range(1) != 0);
    unsigned char v = 0;
    t_atom a;
    t_symbol *name = gensym("driven");
    atom_setfloat(&a, 0);
    for (int i = 0; i < 200; ++i)
        parameter_api_setvalue(t.patchers[0], name, 1, &a);
    {
        counted c;
        for (auto _ : state) {
            v = static_cast<unsigned char>((v + 1) & 0x7F);
            atom_setfloat(&a, v);
            parameter_api_setvalue(t.patchers[0], name, 1, &a);
        }
    }
}
BENCHMARK(BM_plain_set)->Args({10, 0})->Args({1000, 0})->Args({10, 1})->Args({1000, 1});

// Under callgrind the runs are of a fixed count, so a total divides into a
// figure per event: "counted/<what>/<mappings>/<parameters>" runs 2,000.
const int s_counted = [] {
    if (std::getenv("ZOV_CALLGRIND"))
        for (long p : {0L, 1L})
            for (long n : {10L, 1000L}) {
                std::string tail = std::string("/").append(std::to_string(n)).append("/").append(std::to_string(p));
                benchmark::RegisterBenchmark((std::string("counted/cc_event") + tail).c_str(), BM_cc_event)
                    ->Args({n, p})
                    ->Iterations(2000);
                benchmark::RegisterBenchmark((std::string("counted/plain_set") + tail).c_str(), BM_plain_set)
                    ->Args({n, p})
                    ->Iterations(2000);
            }
    return 0;
}();

}
