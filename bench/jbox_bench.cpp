// Box geometry and construction: a rectangle set to its current value
// against the size check alone, and a box made from a 10-key dictionary.
#include "patcher/record/jpatcher.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace {

struct bench_box {
    t_jbox box;
};

void *bench_box_new(t_symbol *, long argc, t_atom *argv);

t_class *box_class()
{
    static t_class *c = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_init();
        t_class *k = class_new("jboxbenchbox", fn_cast<method>(bench_box_new),
                               fn_cast<method>(+[](bench_box *x) { jbox_free(&x->box); }), sizeof(bench_box), nullptr,
                               ATOM_VARARGS, 0);
        jbox_initclass(k, JBOX_TEXTFIELD | JBOX_BINBUF | JBOX_FONTATTR | JBOX_COLOR);
        class_register(_sym_box, k);
        return k;
    }();
    return c;
}

void *bench_box_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<bench_box *>(object_alloc(box_class()));
    if (jbox_new(&x->box, JBOX_TEXTFIELD | JBOX_BINBUF | JBOX_FONTATTR | JBOX_COLOR, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    jbox_ready(&x->box);
    return x;
}

// A patcher with one visible view, so size rules apply at once.
t_object *visible_patcher()
{
    box_class();
    auto *p = static_cast<t_jpatcher *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    std::atomic_ref<int32_t>(p->p_visviews).store(1);
    return &p->p_ob;
}

void append(t_dictionary *d, const char *key, const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    if (ac == 1)
        dictionary_appendatom(d, gensym(key), av);
    else
        dictionary_appendatoms(d, gensym(key), ac, av);
    sysmem_freeptr(av);
}

t_dictionary *ten_keys()
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("zovclass"), gensym("jboxbenchbox"));
    dictionary_appendstring(d, gensym("text"), "counter 0 10 1");
    append(d, "patching_rect", "10 20 120 22");
    append(d, "fontname", "Arial");
    append(d, "fontsize", "12.");
    append(d, "color", "0.5 0.5 0.5 1.");
    append(d, "hidden", "0");
    append(d, "background", "0");
    append(d, "ignoreclick", "0");
    append(d, "presentation", "1");
    return d;
}

t_jbox *text_box(t_object *patcher)
{
    t_dictionary *d = ten_keys();
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setobj(av + 1, d);
    auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, gensym("jboxbenchbox"), 2, av));
    object_free(d);
    return b;
}

// Arg 0: a settled box (a move keeps its size and is accepted as it is).
// Arg 1: rectangles being re-applied, so every rule runs, the text measure
// included (the text field answers from its layout cache).
t_jbox *checked_box(t_object *patcher, bool reapplying)
{
    t_jbox *b = text_box(patcher);
    if (reapplying)
        b->b_mark |= JBOX_MARK_REAPPLYING;
    return b;
}

void BM_jbox_checksize(benchmark::State &state)
{
    t_object *p = visible_patcher();
    t_jbox *b = checked_box(p, state.range(0));
    const t_rect current = b->b_patching_rect;
    for (auto _ : state) {
        t_rect r = current;
        jbox_checksize(b, _sym_patching_rect, &r);
        benchmark::DoNotOptimize(r);
    }
    object_free(p);
}
BENCHMARK(BM_jbox_checksize)->Arg(0)->Arg(1);

// Must cost at most 1.2 times the size check: nothing is told or rebuilt.
void BM_jbox_setrect_unchanged(benchmark::State &state)
{
    t_object *p = visible_patcher();
    t_jbox *b = checked_box(p, state.range(0));
    const t_rect current = b->b_patching_rect;
    for (auto _ : state) {
        jbox_setrect(b, _sym_patching_rect, current.x, current.y, current.width, current.height);
        benchmark::ClobberMemory();
    }
    object_free(p);
}
BENCHMARK(BM_jbox_setrect_unchanged)->Arg(0)->Arg(1);

// jbox_new to jbox_ready from a 10-key box dictionary; the free is not timed.
void BM_jbox_from_dictionary(benchmark::State &state)
{
    t_object *p = visible_patcher();
    t_dictionary *d = ten_keys();
    t_atom av[2];
    atom_setobj(av, p);
    atom_setobj(av + 1, d);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        void *b = object_new_typed(_sym_box, gensym("jboxbenchbox"), 2, av);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        object_free(b);
    }
    object_free(d);
    object_free(p);
}
BENCHMARK(BM_jbox_from_dictionary)->UseManualTime()->Unit(benchmark::kMicrosecond);

}
