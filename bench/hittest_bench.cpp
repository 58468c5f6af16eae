// Hit testing a point that lies on no box among 1,000 boxes, beside the one
// search for the nearest box it starts with: the test stops once the
// nearest box left is out of any box's reach, so it costs a small multiple
// of one search, not one search per box.
#include "ui/editing/hittest.h"

#include "patcher/record/jpatcher.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include "bench/bench_boxes.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void *hit_box_new(t_symbol *, long argc, t_atom *argv);

t_class *box_class()
{
    static t_class *c = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_init();
        return zov_bench::cheap_box_class("hitbenchbox", fn_cast<method>(hit_box_new));
    }();
    return c;
}

void *hit_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(box_class(), argc, argv);
}

// An unlocked view at zoom 1 as hit testing reads one: no attribute set.
t_object *bench_view()
{
    static t_object *v = [] {
        t_class *c = class_new("hitbenchview", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(_sym_nobox, c);
        return static_cast<t_object *>(object_alloc(c));
    }();
    return v;
}

struct scene {
    std::vector<t_atom> boxes;
    t_object *patcher = nullptr;
    scene()
    {
        box_class();
        patcher = zov_bench::patcher_of_boxes("hitbenchbox", 1000, 7, boxes);
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

// Outside the 2,040 by 2,020 area the boxes cover.
constexpr double k_x = 2100, k_y = 2100;

void BM_nearestbox_1000(benchmark::State &state)
{
    scene &s = the_scene();
    for (auto _ : state) {
        t_object *found = nullptr;
        jpatcher_nearestbox(s.patcher, bench_view(), static_cast<long>(s.boxes.size()), s.boxes.data(), &found, k_x,
                            k_y);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_nearestbox_1000);

void BM_hittest_empty_point_1000(benchmark::State &state)
{
    scene &s = the_scene();
    for (auto _ : state) {
        _HitTestResult code = HITTEST_NONE;
        t_object *box = nullptr;
        jpatcher_hittest(s.patcher, bench_view(), &code, &box, nullptr, k_x, k_y);
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_hittest_empty_point_1000);

}
