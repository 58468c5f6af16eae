// A patcher view of a generated patcher of 1,000 boxes: a zoom step (every
// box component placed again through the zoom controller) beside setting
// the bounds of the same 1,000 components, and one pass of the canvas
// update beside the box span it is built on. Needs a display.
//   patcherview_bench [benchmark options]
#include "bench/bench_view.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBoxes = 1000;

// The patcher, its view without a window, and the view's box components.
struct generated : zov_bench::rect_patcher {
    generated() : rect_patcher(kBoxes, 40) {}
};

generated *s_patch = nullptr;

// The same components set to the same two sets of bounds the zoom steps
// between, computed beforehand.
void BM_setbounds_1000(benchmark::State &state)
{
    std::vector<juce::Rectangle<int>> at[2];
    for (BoxComponent *b : s_patch->boxes) {
        const juce::Rectangle<int> r = b->getBounds();
        at[0].push_back(r);
        at[1].push_back(ZoomableComponent::enclosingBounds(r.toFloat() * 1.25f));
    }
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        for (size_t i = 0; i < s_patch->boxes.size(); ++i)
            s_patch->boxes[i]->setBounds(at[which][i]);
    }
    for (size_t i = 0; i < s_patch->boxes.size(); ++i)
        s_patch->boxes[i]->setBounds(at[0][i]);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_setbounds_1000)->Unit(benchmark::kMicrosecond);

void BM_zoomto_1000(benchmark::State &state)
{
    ZoomController *zoom = s_patch->view->patchercomponent->getZoomController();
    bool big = false;
    for (auto _ : state) {
        big = !big;
        zoom->ZoomTo(big ? 1.25 : 1.0);
    }
    zoom->ZoomTo(1.0);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_zoomto_1000)->Unit(benchmark::kMicrosecond);

void BM_boxspan_1000(benchmark::State &state)
{
    t_rect r{};
    for (auto _ : state) {
        jpatcher_boxspan(s_patch->patcher, &s_patch->view->ob, 0, nullptr, &r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_boxspan_1000)->Unit(benchmark::kMicrosecond);

// The canvas settled: one pass, as the bounds queue element runs it.
void BM_doupdatebounds_1000(benchmark::State &state)
{
    PatcherComponent *c = s_patch->view->patchercomponent;
    c->doUpdateBounds(true, true);
    for (auto _ : state)
        c->doUpdateBounds(true, true);
}
BENCHMARK(BM_doupdatebounds_1000)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    return zov_bench::run_view_bench(argc, argv, "patcherview_bench", s_patch);
}
