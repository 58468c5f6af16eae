// Patch cords made from "patchline" dictionaries, per cord, in patchers of
// 1,000 and 10,000 cords; box lookup by id and new box ids per call in a
// patcher of 10,000 boxes.
#include "patcher/record/jpatcher.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include "bench/bench_boxes.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures making cords, finding a box by id and asking for a new id, all on patchers filled with
// one cheap box class. The cord case needs a fresh patcher for each pass and switches the timer
// off around building and freeing it. The two id cases keep one patcher each in a static and time
// single calls on it.
void *cord_box_new(t_symbol *, long argc, t_atom *argv);

t_class *box_class()
{
    static t_class *c = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_init();
        t_class *k = zov_bench::cheap_box_class("cordbenchbox", fn_cast<method>(cord_box_new));
        // The unary plus turns the lambda into a plain function pointer, the form that can be cast
        // to a method.
        class_addmethod(k, fn_cast<method>(+[](zov_bench::cheap_box *, t_atom_long) {}), "int", ATOM_LONG, 0);
        return k;
    }();
    return c;
}

void *cord_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(box_class(), argc, argv);
}

// The boxes are given no id here, while the cords and the lookups name them obj-1 upwards, so both
// rely on the patcher numbering its boxes in the order they are made.
t_object *patcher_with_boxes(long n)
{
    box_class();
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_atom a;
    atom_setobj(&a, p);
    for (long i = 0; i < n; ++i)
        object_new_typed(_sym_box, gensym("cordbenchbox"), 1, &a);
    return p;
}

// Each end is an id and an index, so patchline(3, 4) holds source [obj-3, 0] and destination
// [obj-4, 0]. The caller frees the dictionary.
t_dictionary *patchline(long from, long to)
{
    t_dictionary *line = dictionary_new();
    t_atom av[2];
    atom_setsym(av, gensym(("obj-" + std::to_string(from)).c_str()));
    atom_setlong(av + 1, 0);
    dictionary_appendatoms(line, gensym("source"), 2, av);
    atom_setsym(av, gensym(("obj-" + std::to_string(to)).c_str()));
    dictionary_appendatoms(line, gensym("destination"), 2, av);
    return line;
}

// Cord i joins box i to box i + 1, so no outlet holds more than one.
void cords_from_dictionaries(benchmark::State &state)
{
    long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        // A chain of n cords needs n + 1 boxes: cord 1000 ends at obj-1001. The patcher is new in
        // each pass, so the same cords are never made twice in it.
        t_object *p = patcher_with_boxes(n + 1);
        std::vector<t_dictionary *> lines;
        for (long i = 1; i <= n; ++i)
            lines.push_back(patchline(i, i + 1));
        state.ResumeTiming();
        t_atom av[2];
        atom_setobj(av, p);
        for (t_dictionary *line : lines) {
            atom_setobj(av + 1, line);
            benchmark::DoNotOptimize(object_new_typed(_sym_nobox, gensym("jpatchline"), 2, av));
        }
        state.PauseTiming();
        for (t_dictionary *line : lines)
            object_free(line);
        object_free(p);
        // The timer must be running again here, because the next pass, or the end of the loop,
        // stops it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(cords_from_dictionaries)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void getboxfromid(benchmark::State &state)
{
    // The library may call this function several times while it settles on an iteration count; the
    // static spares building 10,000 boxes each time.
    static t_object *p = patcher_with_boxes(10000);
    std::vector<t_symbol *> ids;
    // The symbols are made ahead, so the loop times the lookup without formatting or interning
    // names.
    for (long i = 1; i <= 10000; ++i)
        ids.push_back(gensym(("obj-" + std::to_string(i)).c_str()));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jpatcher_getboxfromid(p, ids[i]));
        i = (i + 1) % ids.size();
    }
}
BENCHMARK(getboxfromid);

void newobjid(benchmark::State &state)
{
    static t_object *p = patcher_with_boxes(10000);
    // The ids are not given to boxes, so the loop itself adds none to the patcher.
    for (auto _ : state)
        benchmark::DoNotOptimize(jpatcher_newobjid(p));
}
BENCHMARK(newobjid);

}
