// One snapping step of a box dragged among 1,000 boxes with grid and object
// snapping on, beside the snapping and box queries that step makes run
// alone; the step should cost at most half as much again (guides, the
// rectangle set and the text are the rest). Needs a display.
//   guides_bench [benchmark options]
#include "bench/bench_view.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/attr.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kBoxes = 1000;

struct generated : zov_bench::rect_patcher {
    generated() : rect_patcher(kBoxes, 40)
    {
        object_attr_setlong(&view->ob, gensym("gridsnap"), 1);
        object_attr_setlong(&view->ob, gensym("snaptoobjects"), 1);
        moved = boxes[kBoxes / 2 + 7];
        atom_setobj(&atom, moved->box);
    }
    BoxComponent *moved = nullptr;
    t_atom atom;
};

generated *s_patch = nullptr;

PatcherComponent *component()
{
    return s_patch->view->patchercomponent;
}

PatcherComponentListener *sizing()
{
    return component()->getListeners()[1].get();
}

// The box put 5 right and 5 down of its place, as a drag step leaves it:
// 5 from every edge and centre around, so every try runs and only the grid snaps.
void place(const t_rect &start)
{
    t_rect r = start;
    r.x += 5;
    r.y += 5;
    jbox_set_patching_rect(s_patch->moved->box, &r);
}

// A drag step's snapping: the box where the step put it, then snapped.
void BM_movedbox_1000(benchmark::State &state)
{
    PatcherComponent *c = component();
    t_rect start{};
    jbox_get_patching_rect(s_patch->moved->box, &start);
    c->beginMoveBoxes({s_patch->moved->box}, "Move", true);
    for (auto _ : state) {
        place(start);
        sizing()->movedBox(c);
    }
    c->endMoveBoxes(true);
}
BENCHMARK(BM_movedbox_1000)->Unit(benchmark::kMicrosecond);

// The same step's snapping and box queries alone: the cord, the six edge
// and centre tries, the near boxes and their four tries, and the grid.
void BM_snapping_calls_1000(benchmark::State &state)
{
    t_object *patcher = s_patch->patcher, *view = &s_patch->view->ob, *box = s_patch->moved->box;
    t_rect start{};
    jbox_get_patching_rect(box, &start);
    t_rect r = start;
    r.x += 5;
    r.y += 5;
    t_atom *moving = &s_patch->atom;
    for (auto _ : state) {
        place(start);
        long io = -1, atInlet = 0;
        double ox = 0, oy = 0, tx = 0, ty = 0;
        jpatcher_snapobjecttoconnection(patcher, box, 1, moving, 1, 1, 3, &io, &ox, &oy, &atInlet, &tx, &ty);
        const double points[6][3] = {{r.x + r.width / 2, r.y + r.height / 2, 6}, {r.x, r.y, 1},
                                     {r.x + r.width, r.y + r.height, 3}, {r.x + r.width / 2, r.y + r.height / 2, 5},
                                     {r.x, r.y, 2}, {r.x + r.width, r.y + r.height, 4}};
        for (const auto &p : points) {
            double x = p[0], y = p[1];
            benchmark::DoNotOptimize(jpatcher_snappointtoobject(patcher, view, &x, &y, 0, nullptr, 3, 1, moving,
                                                                static_cast<long>(p[2])));
        }
        long n = 0;
        t_atom *near = nullptr;
        jpatcher_getboxes(patcher, &n, &near);
        t_rect grown{r.x - 10, r.y - 10, r.width + 20, r.height + 20};
        jpatcher_rectintersectsboxrect(patcher, &grown, gensym("patching_rect"), &n, near);
        for (long kind : {3L, 1L, 4L, 2L}) {
            double x = r.x, y = r.y;
            benchmark::DoNotOptimize(jpatcher_snappointtoobject(patcher, view, &x, &y, n, near, 3, 1, moving, kind));
        }
        sysmem_freeptr(near);
        double L = r.x, R = r.x + r.width, T = r.y, B = r.y + r.height;
        jpatcher_snappointtogrid(patcher, &L, &T);
        jpatcher_snappointtogrid(patcher, &R, &B);
        benchmark::DoNotOptimize(L + R + T + B);
    }
}
BENCHMARK(BM_snapping_calls_1000)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    return zov_bench::run_view_bench(argc, argv, "guides_bench", s_patch);
}
