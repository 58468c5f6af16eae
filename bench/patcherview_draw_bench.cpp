// Drawing a patcher view: 1,000 "t b b" boxes (40 x 25) and 1,000 cords,
// unlocked at zoom 1, rendered in software into a 1600 x 1000 image. The
// first frame (every layer and cached image dropped first) and a repaint of
// nothing changed, beside a baseline of the same picture drawn with JUCE's
// graphics directly: the frames, 3,000 port half discs, 1,000 texts and
// 1,000 cubic cords. The view's heap is a counter of the first-frame case.
// Needs a display.
//   patcherview_draw_bench [benchmark options]
//   patcherview_draw_bench --frames N     N repaints, for bench/count-instructions
//   patcherview_draw_bench --picture FILE one frame written as PNG
#include "app/themes/themes.h"
#include "bench/bench_cords.h"
#include "app/toolkit/toolkit.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/component/patcher_component.h"
#include "objects/control/common/internals.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using zov_bench::kChainBoxes;
constexpr int kBoxes = kChainBoxes;
constexpr int kWidth = zov_bench::kChainWidth, kHeight = zov_bench::kChainHeight;

juce::Point<float> place(int i)
{
    return zov_bench::chain_place(i);
}

size_t heap_in_use()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The chained patcher and its view, whose heap is counted.
struct generated : zov_bench::chained_patcher {
    generated()
    {
        const size_t before = heap_in_use();
        make_view();
        frame();
        viewHeap = heap_in_use() - before;
    }

    // One frame of the whole component.
    void frame()
    {
        juce::Graphics g(image);
        view->patchercomponent->paintEntireComponent(g, true);
    }
    // Drops what the boxes cached: the next frame draws everything.
    void invalidate()
    {
        PatcherComponent *c = view->patchercomponent;
        for (BoxComponent *b : c->getBoxComponents()) {
            b->invalidateAllLayers();
            b->juce::Component::setBufferedToImage(false);
            b->setBufferedToImage(false);
            b->setBufferedToImage(true);
        }
    }

    juce::Image image{juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType()};
    size_t viewHeap = 0;
};

generated *s_patch = nullptr;

void BM_baseline_juce(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    const juce::Font font(12.0f);
    for (auto _ : state) {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::lightgrey);
        for (int i = 0; i < kBoxes; ++i) {
            const juce::Point<float> p = place(i);
            g.setColour(juce::Colours::white);
            g.fillRect(p.x, p.y, 40.0f, 25.0f);
            g.setColour(juce::Colours::darkgrey);
            g.drawRect(p.x, p.y, 40.0f, 25.0f, 1.0f);
            for (float x : {p.x + 3.5f, p.x + 36.5f}) {
                juce::Path half;
                half.addCentredArc(x, p.y + 25, 3.5f, 3.5f, 0, -juce::MathConstants<float>::halfPi,
                                   juce::MathConstants<float>::halfPi, true);
                half.closeSubPath();
                g.fillPath(half);
            }
            juce::Path in;
            in.addCentredArc(p.x + 3.5f, p.y, 3.5f, 3.5f, 0, juce::MathConstants<float>::halfPi,
                             juce::MathConstants<float>::pi + juce::MathConstants<float>::halfPi, true);
            in.closeSubPath();
            g.fillPath(in);
            g.setFont(font);
            g.drawText("t b b", juce::Rectangle<float>(p.x + 4, p.y + 4, 32, 17), juce::Justification::topLeft);
            const juce::Point<float> q = place((i + 1) % kBoxes);
            juce::Path cord;
            cord.startNewSubPath(p.x + 3.5f, p.y + 25);
            cord.cubicTo(p.x + 3.5f, p.y + 55, q.x + 3.5f, q.y - 30, q.x + 3.5f, q.y);
            g.setColour(juce::Colours::grey);
            g.strokePath(cord, juce::PathStrokeType(2.0f));
        }
    }
}
BENCHMARK(BM_baseline_juce)->Unit(benchmark::kMillisecond);

void BM_first_frame(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        s_patch->invalidate();
        state.ResumeTiming();
        s_patch->frame();
    }
    state.counters["view_heap_MB"] = static_cast<double>(s_patch->viewHeap) / (1024.0 * 1024.0);
}
BENCHMARK(BM_first_frame)->Unit(benchmark::kMillisecond);

void BM_repaint_unchanged(benchmark::State &state)
{
    s_patch->frame();
    for (auto _ : state)
        s_patch->frame();
}
BENCHMARK(BM_repaint_unchanged)->Unit(benchmark::kMillisecond);

}

// The interface's colours, as the program reads them at start-up.
void load_colours()
{
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname(ZOV_SOURCE_DIR "/app/data/interfaces", &path, name) == 0) {
        jcolor_interface_fromfile("zovcolors.json", path);
        if (path_frompathname(ZOV_SOURCE_DIR "/app/data/interfaces/themes", &path, name) == 0)
            jcolor_loadtheme("default.zovtheme", path, 2);
    }
}

int main(int argc, char **argv)
{
    if (!zov_bench::start_chained_bench("patcherview_draw_bench", load_colours))
        return 1;
    {
        generated patch;
        s_patch = &patch;
        if (argc == 3 && std::strcmp(argv[1], "--picture") == 0) {
            // The frame measured, to look at.
            patch.frame();
            const juce::File file{juce::String(argv[2])};
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(patch.image, out);
        } else if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
            for (int i = std::atoi(argv[2]); i > 0; --i)
                patch.frame();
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
