// One step of a rubber band over the top rows of 1,000 boxes and 1,000
// cords (option held: cords too), the selection unchanged by it, beside a
// loop doing the same overlap tests and path-against-edge tests by hand;
// the step should cost at most twice the loop. Needs a display.
//   rubberband_bench [benchmark options]
//   rubberband_bench --band N | --loop N   N steps, for bench/count-instructions
#include "bench/bench_cords.h"

#include "graphics/draw/jgraphics_juce.h"
#include "patcher/cords/jpatchline.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/jpatchline.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The band: the first three rows and a half, in content pixels.
const juce::Rectangle<int> k_band(0, 0, 1200, 140);

struct generated : zov_bench::chained_patcher {
    generated()
    {
        make_view();
        // The first step selects; every later one finds the same selection.
        band();
    }
    void band() { view->patchercomponent->selectWithin(true, true, &k_band, false); }
    // What a step does, without the component: each box's area against the
    // band, and each cord's bounds, then its path against the band's edges.
    long loop() const
    {
        PatcherComponent *c = view->patchercomponent;
        const juce::Rectangle<double> band = k_band.toDouble();
        long touching = 0;
        for (BoxComponent *b : c->getBoxComponents())
            touching += b->getBounds().toDouble().reduced(7).intersects(band);
        const juce::Line<float> edges[] = {
            {0, 0, 1200, 0}, {1200, 0, 1200, 140}, {0, 140, 1200, 140}, {0, 0, 0, 140}};
        for (PatchlineComponent *l : c->getPatchlineComponents()) {
            const juce::Rectangle<int> bounds = l->getBounds();
            if (!k_band.intersects(bounds) || k_band.contains(bounds)) {
                touching += k_band.intersects(bounds);
                continue;
            }
            t_jpath *p = jpatchline_getpath(reinterpret_cast<t_jpatchline *>(l->getObject()));
            const juce::Path *path = p ? jgraphics_juce_path_from_path(p) : nullptr;
            for (const auto &e : edges)
                if (path && path->intersectsLine(e)) {
                    ++touching;
                    break;
                }
        }
        return touching;
    }
};

generated *s_patch = nullptr;

void BM_band_step_1000(benchmark::State &state)
{
    for (auto _ : state)
        s_patch->band();
}
BENCHMARK(BM_band_step_1000)->Unit(benchmark::kMicrosecond);

void BM_overlap_loop_1000(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_patch->loop());
}
BENCHMARK(BM_overlap_loop_1000)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    if (!zov_bench::start_chained_bench("rubberband_bench"))
        return 1;
    {
        generated patch;
        s_patch = &patch;
        if (argc == 3 && std::strcmp(argv[1], "--band") == 0) {
            for (int i = std::atoi(argv[2]); i > 0; --i)
                patch.band();
        } else if (argc == 3 && std::strcmp(argv[1], "--loop") == 0) {
            for (int i = std::atoi(argv[2]); i > 0; --i)
                benchmark::DoNotOptimize(patch.loop());
        } else {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        s_patch = nullptr;
    }
    zov_bench::stop_chained_bench();
    return 0;
}
