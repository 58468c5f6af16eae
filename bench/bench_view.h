// What the patcher view benches share: the toolkit started without an
// application, a plain box class ("benchrect") and a patcher of such boxes in
// rows, with a view that has no window.
#pragma once

#include "app/toolkit/toolkit.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/component/patcher_component.h"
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

namespace zov_bench {

inline t_class *&benchrect_class()
{
    static t_class *c = nullptr;
    return c;
}

inline void *benchrect_new(t_symbol *, long argc, t_atom *argv)
{
    auto *b = static_cast<t_jbox *>(object_alloc(benchrect_class()));
    if (!b || jbox_new(b, 0, argc, argv) != ERR_NONE)
        return nullptr;
    b->b_firstin = &b->b_ob;
    jbox_ready(b);
    return b;
}

inline void benchrect_free(t_jbox *b)
{
    jbox_free(b);
}

inline juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

// The kernel in the editor's mode, the toolkit, the view class and the box class.
inline void start_view_bench()
{
    zov_core_init(0x20);
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
    zov_patcher_init();
    patcherview_initclass();
    t_class *c = class_new("benchrect", fn_cast<method>(benchrect_new), fn_cast<method>(benchrect_free),
                           sizeof(t_jbox), nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, 0);
    class_register(_sym_box, c);
    benchrect_class() = c;
}

inline void stop_view_bench()
{
    patcherview_uninitjuce();
    zov_core_deinit();
}

// `count` boxes of 40 x 20, `columns` to a row 50 apart, rows 30 apart; the
// patcher's view without a window at 800 x 600, and its box components.
struct rect_patcher {
    rect_patcher(int count, int columns)
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        for (int i = 0; i < count; ++i)
            newobject_sprintf(patcher, "@zovclass benchrect @patching_rect %d %d 40 20", (i % columns) * 50,
                              (i / columns) * 30);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        view->patchercomponent->setBounds(0, 0, 800, 600);
        boxes = view->patchercomponent->getBoxComponents();
    }
    ~rect_patcher() { object_free(patcher); }
    rect_patcher(const rect_patcher &) = delete;
    rect_patcher &operator=(const rect_patcher &) = delete;

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
    std::vector<BoxComponent *> boxes;
};

// A bench's whole run on a display: start-up, one `Patch` made while the
// benchmarks run (reachable through `current`), shut-down.
template <typename Patch> int run_view_bench(int argc, char **argv, const char *name, Patch *&current)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "%s needs a display: run it under scripts/with-display\n", name);
        return 1;
    }
    start_view_bench();
    {
        Patch patch;
        current = &patch;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        current = nullptr;
    }
    stop_view_bench();
    return 0;
}

}
