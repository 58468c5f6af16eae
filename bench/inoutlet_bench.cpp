// A subpatcher with inlet and outlet boxes among [t b] boxes, read into a
// patcher and freed, timed apart: 1,000 [t b] alone, and with 64 inlet and
// 64 outlet boxes beside them. Items are boxes.
#include "bench/port_patcher.h"

#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"

#include <benchmark/benchmark.h>

namespace {

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    zov_patcher_init();
    zov_patcher_internals_init();
    zov_internals_init();
}

// The enclosing box's inlets and the boxes that made no object, so a shape
// that lost its ports or its [t b] shows it.
void count(benchmark::State &state, t_object *p)
{
    auto *box = reinterpret_cast<t_jbox *>(jpatcher_get_firstobject(p));
    t_object *sub = box ? jbox_getobject(&box->b_ob) : nullptr;
    state.counters["inlets"] = box ? static_cast<double>(jbox_numinlets(box)) : -1;
    double missing = 0;
    for (t_object *b = sub ? jpatcher_get_firstobject(sub) : nullptr; b; b = jbox_get_nextobject(b))
        missing += jbox_get_bogus(b) ? 1 : 0;
    state.counters["placeholders"] = missing;
}

void BM_read(benchmark::State &state)
{
    setup();
    t_dictionary *d = zov_bench::port_patcher(state.range(0), 1000);
    t_object *probe = zov_bench::port_patcher_read(d);
    count(state, probe);
    object_free(probe);
    for (auto _ : state) {
        t_object *p = zov_bench::port_patcher_read(d);
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (1000 + 2 * state.range(0)));
    object_free(d);
}
BENCHMARK(BM_read)->Arg(0)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_free(benchmark::State &state)
{
    setup();
    t_dictionary *d = zov_bench::port_patcher(state.range(0), 1000);
    for (auto _ : state) {
        state.PauseTiming();
        t_object *p = zov_bench::port_patcher_read(d);
        state.ResumeTiming();
        object_free(p);
    }
    state.SetItemsProcessed(state.iterations() * (1000 + 2 * state.range(0)));
    object_free(d);
}
BENCHMARK(BM_free)->Arg(0)->Arg(64)->Unit(benchmark::kMillisecond);

}
