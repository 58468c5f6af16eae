// One step of moving 100 selected boxes of a patcher view beside setting
// the same 100 rectangles inside one bulk update; the step should cost at
// most half as much again. Needs a display.
//   patcherview_move_bench [benchmark options]
#include "bench/bench_view.h"
#include "patcher/record/jpatcher_views.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBoxes = 100;

// The patcher, its view without a window, and the view's box components, all selected.
struct generated : zov_bench::rect_patcher {
    generated() : rect_patcher(kBoxes, 10)
    {
        juce::Array<SelectableComponent *> all;
        for (BoxComponent *b : boxes)
            all.add(b);
        view->patchercomponent->getBoxSelection().setSelectedComponents(all);
    }
};

generated *s_patch = nullptr;

// One step of a move of the 100 boxes, all selected, as a drag makes it.
void BM_moveboxes_100(benchmark::State &state)
{
    PatcherComponent *c = s_patch->view->patchercomponent;
    c->beginMoveSelectedBoxes(false);
    double dx = 0;
    for (auto _ : state) {
        dx = dx == 0 ? 3 : 0;
        c->moveBoxes(dx, 2);
    }
    c->endMoveBoxes(true);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_moveboxes_100)->Unit(benchmark::kMicrosecond);

// What a step is measured against: setting the 100 rectangles of the same
// selected boxes in one bulk update.
void BM_set_rect_for_sym_100(benchmark::State &state)
{
    std::vector<t_rect> start;
    for (BoxComponent *b : s_patch->boxes) {
        t_rect r{};
        jbox_get_rect_for_sym(b->box, gensym("patching_rect"), &r);
        start.push_back(r);
    }
    double dx = 0;
    for (auto _ : state) {
        dx = dx == 0 ? 3 : 0;
        jpatcher_beginbulkupdate(s_patch->patcher);
        for (size_t i = 0; i < start.size(); ++i) {
            t_rect r = start[i];
            r.x += dx;
            r.y += 2;
            jbox_set_rect_for_sym(s_patch->boxes[i]->box, gensym("patching_rect"), &r);
        }
        jpatcher_finishbulkupdate(s_patch->patcher);
    }
    for (size_t i = 0; i < start.size(); ++i)
        jbox_set_rect_for_sym(s_patch->boxes[i]->box, gensym("patching_rect"), &start[i]);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_set_rect_for_sym_100)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    return zov_bench::run_view_bench(argc, argv, "patcherview_move_bench", s_patch);
}
