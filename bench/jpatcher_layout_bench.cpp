// "moveboxes" over all 1,000 boxes of a patcher whose boxes are chained by
// cords with midpoints, and sorting 10,000 box atoms by position (per box).
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_layout.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include "bench/bench_boxes.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times two layout operations over all the boxes of one patcher. Each case builds its patcher and
// the atoms that point to the boxes before the loop and frees the patcher after it, so the
// building stays out of the timing. The box class is made on first use by a call that also starts
// the core and the patcher library, which is why that call comes before a patcher is made.
void *layout_box_new(t_symbol *, long argc, t_atom *argv);

t_class *box_class()
{
    // The static runs the set-up once, however often the constructor comes back here for its
    // class.
    static t_class *c = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_init();
        return zov_bench::cheap_box_class("layoutbenchbox", fn_cast<method>(layout_box_new));
    }();
    return c;
}

void *layout_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(box_class(), argc, argv);
}

// A patcher of n boxes at random places; the atoms hold the boxes.
t_object *patcher_with_boxes(long n, std::vector<t_atom> &boxes)
{
    box_class();
    return zov_bench::patcher_of_boxes("layoutbenchbox", n, 7, boxes);
}

// Box i to box i + 1, bent through two midpoints.
void chain_with_cords(t_object *p, long n)
{
    t_atom av[4];
    // Box ids count from 1, so n boxes take n - 1 cords: with n = 1000 the last one runs from
    // obj-999 to obj-1000.
    for (long i = 1; i < n; ++i) {
        t_dictionary *line = dictionary_new();
        atom_setsym(av, gensym(("obj-" + std::to_string(i)).c_str()));
        atom_setlong(av + 1, 0);
        dictionary_appendatoms(line, gensym("source"), 2, av);
        atom_setsym(av, gensym(("obj-" + std::to_string(i + 1)).c_str()));
        dictionary_appendatoms(line, gensym("destination"), 2, av);
        // Gives 0, 10, 20, 30, which in pairs are the points (0, 10) and (20, 30).
        for (int k = 0; k < 4; ++k)
            atom_setfloat(av + k, 10.0 * k);
        dictionary_appendatoms(line, gensym("midpoints"), 4, av);
        t_atom args[2];
        atom_setobj(args, p);
        atom_setobj(args + 1, line);
        object_new_typed(_sym_nobox, gensym("jpatchline"), 2, args);
        object_free(line);
    }
}

void moveboxes(benchmark::State &state)
{
    const long n = state.range(0);
    std::vector<t_atom> boxes;
    t_object *p = patcher_with_boxes(n, boxes);
    chain_with_cords(p, n);
    std::vector<t_atom> args(3);
    atom_setsym(&args[0], _sym_patching_rect);
    atom_setfloat(&args[1], 1);
    atom_setfloat(&args[2], -1);
    // One message carries the whole list: the rectangle's name, the two numbers, then the boxes,
    // so 1003 atoms for 1000 boxes.
    args.insert(args.end(), boxes.begin(), boxes.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(object_method_typed(p, _sym_moveboxes, static_cast<long>(args.size()), args.data(),
                                                     nullptr));
    state.SetItemsProcessed(state.iterations() * n);
    object_free(p);
}
BENCHMARK(moveboxes)->Arg(1000)->Unit(benchmark::kMillisecond);

void sortboxes(benchmark::State &state)
{
    const long n = state.range(0);
    std::vector<t_atom> boxes;
    t_object *p = patcher_with_boxes(n, boxes);
    std::vector<t_atom> work;
    for (auto _ : state) {
        state.PauseTiming();
        // The sort reorders work in place, so each pass starts again from the creation order;
        // without the copy, later passes would be handed sorted input.
        work = boxes;
        state.ResumeTiming();
        jpatcher_sortboxes_byxpos_sym(p, _sym_patching_rect, 1, n, work.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    object_free(p);
}
BENCHMARK(sortboxes)->Arg(10000)->Unit(benchmark::kMicrosecond);

}
