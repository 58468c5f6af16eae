// One step of moving 100 selected boxes of a patcher view beside setting
// the same 100 rectangles inside one bulk update; the step should cost at
// most half as much again. Needs a display.
//   patcherview_move_bench [benchmark options]
#include "app/toolkit/toolkit.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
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

constexpr int kBoxes = 100;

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
            newobject_sprintf(patcher, "@zovclass benchrect @patching_rect %d %d 40 20", (i % 10) * 50,
                              (i / 10) * 30);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        view->patchercomponent->setBounds(0, 0, 800, 600);
        boxes = view->patchercomponent->getBoxComponents();
        juce::Array<SelectableComponent *> all;
        for (BoxComponent *b : boxes)
            all.add(b);
        view->patchercomponent->getBoxSelection().setSelectedComponents(all);
    }
    ~generated() { object_free(patcher); }

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
    std::vector<BoxComponent *> boxes;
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
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "patcherview_move_bench needs a display: run it under scripts/with-display\n");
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
