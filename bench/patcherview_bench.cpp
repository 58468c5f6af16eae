// A patcher view of a generated patcher of 1,000 boxes: a zoom step (every
// box component placed again through the zoom controller) beside setting
// the bounds of the same 1,000 components, and one pass of the canvas
// update beside the box span it is built on. Needs a display.
//   patcherview_bench [benchmark options]
#include "app/toolkit/toolkit.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBoxes = 1000;

juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

t_class *s_box = nullptr;

void *box_new(t_symbol *, long argc, t_atom *argv)
{
    auto *b = static_cast<t_jbox *>(object_alloc(s_box));
    if (!b || jbox_new(b, 0, argc, argv) != ERR_NONE)
        return nullptr;
    b->b_firstin = &b->b_ob;
    jbox_ready(b);
    return b;
}

void box_free(t_jbox *b)
{
    jbox_free(b);
}

// The patcher, its view without a window, and the view's box components.
struct generated {
    generated()
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        for (int i = 0; i < kBoxes; ++i)
            newobject_sprintf(patcher, "@zovclass benchrect @patching_rect %d %d 40 20", (i % 40) * 50,
                              (i / 40) * 30);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        view->patchercomponent->setBounds(0, 0, 800, 600);
        boxes = view->patchercomponent->getBoxComponents();
    }
    ~generated() { object_free(patcher); }

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
    std::vector<BoxComponent *> boxes;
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
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "patcherview_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    zov_core_init(0x20);
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
    zov_patcher_init();
    patcherview_initclass();
    s_box = class_new("benchrect", fn_cast<method>(box_new), fn_cast<method>(box_free), sizeof(t_jbox), nullptr,
                      ATOM_VARARGS, 0);
    jbox_initclass(s_box, 0);
    class_register(_sym_box, s_box);
    {
        generated patch;
        s_patch = &patch;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_patch = nullptr;
    }
    patcherview_uninitjuce();
    zov_core_deinit();
    return 0;
}
