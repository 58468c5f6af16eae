// A patcher of 1,000 "t b b" boxes (40 x 25, 40 to a row 40 apart), each
// box's first outlet to the next box's first inlet (the last back to the
// first), and its unlocked view, shown at 1600 x 1000 without a window.
// start_chained_bench starts what it needs.
#pragma once

#include "app/toolkit/toolkit.h"
#include "objects/control/common/internals.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zov_bench {

inline juce::JUCEApplicationBase *no_chained_application()
{
    return nullptr;
}

// The kernel in the editor's mode and the toolkit, then `between` (when
// given), then the patcher, the internals, the object box and the view
// classes. False without a display.
inline bool start_chained_bench(const char *name, void (*between)() = nullptr)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "%s needs a display: run it under scripts/with-display\n", name);
        return false;
    }
    zov_core_init(0x20);
    juce::JUCEApplicationBase::createInstance = &no_chained_application;
    patcherview_initjuce();
    if (between)
        between();
    zov_patcher_init();
    zov_patcher_internals_init();
    zov_internals_init();
    jnewobj_initclass();
    patcherview_initclass();
    return true;
}

inline void stop_chained_bench()
{
    patcherview_uninitjuce();
    zov_core_deinit();
}

constexpr int kChainBoxes = 1000;
constexpr int kChainWidth = 1600, kChainHeight = 1000;
constexpr int kChainColumns = 40;

inline juce::Point<float> chain_place(int i)
{
    return {static_cast<float>((i % kChainColumns) * 40), static_cast<float>((i / kChainColumns) * 40)};
}

struct chained_patcher {
    chained_patcher()
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        std::vector<t_object *> boxes;
        for (int i = 0; i < kChainBoxes; ++i) {
            const juce::Point<float> p = chain_place(i);
            boxes.push_back(newobject_sprintf(patcher, "@zovclass newobj @text \"t b b\" @patching_rect %g %g 40 25",
                                              p.x, p.y));
        }
        method connect = zgetfn(patcher, gensym("connect"));
        for (int i = 0; connect && i < kChainBoxes; ++i) {
            t_atom args[4];
            atom_setobj(args, boxes[static_cast<size_t>(i)]);
            atom_setlong(args + 1, 0);
            atom_setobj(args + 2, boxes[static_cast<size_t>((i + 1) % kChainBoxes)]);
            atom_setlong(args + 3, 0);
            fn_cast<long (*)(t_object *, t_symbol *, long, t_atom *)>(connect)(patcher, gensym("connect"), 4, args);
        }
        jpatcher_set_locked(patcher, 0);
    }
    // The view, made after whatever the caller measures around it.
    void make_view()
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        // Shown: boxes lay their text out for a visible view.
        patcherview_set_visible(&view->ob, 1);
        view->patchercomponent->setBounds(0, 0, kChainWidth, kChainHeight);
        view->patchingmargin = 0;
        view->patchercomponent->doUpdateBounds(true, false);
        view->patchercomponent->scrollViewportTo({0, 0}, false);
    }
    ~chained_patcher() { object_free(patcher); }
    chained_patcher(const chained_patcher &) = delete;
    chained_patcher &operator=(const chained_patcher &) = delete;

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
};

}
