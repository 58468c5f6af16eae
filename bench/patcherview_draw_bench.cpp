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
#include "app/toolkit/toolkit.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/patcher_component.h"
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

constexpr int kBoxes = 1000;
constexpr int kWidth = 1600, kHeight = 1000;
constexpr int kColumns = 40;

juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

juce::Point<float> place(int i)
{
    return {static_cast<float>((i % kColumns) * 40), static_cast<float>((i / kColumns) * 40)};
}

size_t heap_in_use()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The patcher of boxes, each box's first outlet to the next box's first
// inlet (and the last back to the first), and its unlocked view.
struct generated {
    generated()
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        std::vector<t_object *> boxes;
        for (int i = 0; i < kBoxes; ++i) {
            const juce::Point<float> p = place(i);
            boxes.push_back(newobject_sprintf(patcher, "@zovclass newobj @text \"t b b\" @patching_rect %g %g 40 25",
                                              p.x, p.y));
        }
        method connect = zgetfn(patcher, gensym("connect"));
        for (int i = 0; connect && i < kBoxes; ++i) {
            t_atom args[4];
            atom_setobj(args, boxes[static_cast<size_t>(i)]);
            atom_setlong(args + 1, 0);
            atom_setobj(args + 2, boxes[static_cast<size_t>((i + 1) % kBoxes)]);
            atom_setlong(args + 3, 0);
            fn_cast<long (*)(t_object *, t_symbol *, long, t_atom *)>(connect)(patcher, gensym("connect"), 4, args);
        }
        jpatcher_set_locked(patcher, 0);
        const size_t before = heap_in_use();
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        // Shown: boxes lay their text out for a visible view.
        patcherview_set_visible(&view->ob, 1);
        view->patchercomponent->setBounds(0, 0, kWidth, kHeight);
        view->patchingmargin = 0;
        view->patchercomponent->doUpdateBounds(true, false);
        view->patchercomponent->scrollViewportTo({0, 0}, false);
        frame();
        viewHeap = heap_in_use() - before;
    }
    ~generated() { object_free(patcher); }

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

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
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

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "patcherview_draw_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    zov_core_init(0x20);
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
    // The interface's colours, as the program reads them at start-up.
    {
        short path = 0;
        char name[MAX_PATH_CHARS] = "";
        if (path_frompathname(ZOV_SOURCE_DIR "/app/data/interfaces", &path, name) == 0) {
            jcolor_interface_fromfile("zovcolors.json", path);
            if (path_frompathname(ZOV_SOURCE_DIR "/app/data/interfaces/themes", &path, name) == 0)
                jcolor_loadtheme("default.zovtheme", path, 2);
        }
    }
    zov_patcher_init();
    zov_patcher_internals_init();
    zov_internals_init();
    jnewobj_initclass();
    patcherview_initclass();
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
    patcherview_uninitjuce();
    zov_core_deinit();
    return 0;
}
