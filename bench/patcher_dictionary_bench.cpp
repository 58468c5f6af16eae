// The patcher dictionary both ways: patcher dictionaries of 1,000 and 10,000
// boxes of a cheap class (one cord into every box but the first, at most
// four from an outlet), built untimed; timed apart: read into a patcher,
// written back into a dictionary, written as JSON text, the patcher freed.
// Items are boxes, so items per second compare sizes directly.
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_dictionary.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "bench/bench_boxes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Turns one generated dictionary into live patchers and back. patcher_dictionary builds the input
// in memory and calls setup first, because the boxes named in it need their class registered
// before read_patcher can make them. read_patcher and write_patcher are the two directions, and
// the benchmarks combine them, preparing their inputs before the loop and reusing one source
// dictionary for all iterations. Work that belongs to another stage, such as freeing a result,
// runs with the clock paused. s_class is the shared state: setup fills it once and bench_box_new
// reads it whenever a box is made.
t_class *s_class = nullptr;

void *bench_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(s_class, argc, argv);
}

// Safe to call from every benchmark, since a set s_class ends it at once. The core has to be up
// before the patcher parts, and both before the box class is made, so the order of the calls
// matters.
void setup()
{
    if (s_class)
        return;
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    zov_patcher_init();
    zov_patcher_internals_init();
    t_class *c = zov_bench::cheap_box_class("dictbenchbox", fn_cast<method>(bench_box_new));
    s_class = c;
}

t_atom object_atom(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// Puts inner under a single key of a new dictionary, the shape { "box" : { ... } } that the file
// format uses for boxes, cords and the patcher itself. Callers keep just the outer dictionary and
// free that one.
t_dictionary *wrapped(const char *key, t_dictionary *inner)
{
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, gensym(key), reinterpret_cast<t_object *>(inner));
    return d;
}

// The dictionary a loader hands to the patcher constructor.
t_dictionary *patcher_dictionary(long boxes)
{
    setup();
    t_dictionary *settings = dictionary_new();
    dictionary_appendlong(settings, gensym("fileversion"), 1);
    jpatcher_appendappversiontodictionary(settings);
    dictionary_appendsym(settings, gensym("classnamespace"), _sym_box);
    t_atomarray *boxarray = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    t_atomarray *linearray = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (long i = 0; i < boxes; ++i) {
        std::string id = "obj-" + std::to_string(i + 1);
        t_dictionary *box = dictionary_new();
        dictionary_appendsym(box, gensym("zovclass"), gensym("dictbenchbox"));
        dictionary_appendsym(box, gensym("id"), gensym(id.c_str()));
        t_atom rect[4];
        // Lays the boxes out in rows of 50, 20 apart across and 30 apart down: i = 73 gives column
        // 23 and row 1, so the box sits at 460, 30.
        atom_setfloat(rect, 20.0 * static_cast<double>(i % 50));
        atom_setfloat(rect + 1, 30.0 * static_cast<double>(i / 50));
        atom_setfloat(rect + 2, 40);
        atom_setfloat(rect + 3, 22);
        dictionary_appendatoms(box, _sym_patching_rect, 4, rect);
        t_atom a = object_atom(wrapped("box", box));
        atomarray_appendatom(boxarray, &a);
        // The first box has no earlier box to be corded from, so n boxes give n - 1 cords.
        if (i == 0)
            continue;
        t_dictionary *cord = dictionary_new();
        // Integer division gives four boxes in a row the same source: i = 1 to 4 are fed by obj-1,
        // i = 5 to 8 by obj-2. The source always comes earlier than the box it feeds, so the cords
        // form a tree without loops.
        std::string from = "obj-" + std::to_string((i - 1) / 4 + 1);
        t_atom end[2];
        atom_setsym(end, gensym(from.c_str()));
        atom_setlong(end + 1, 0);
        dictionary_appendatoms(cord, gensym("source"), 2, end);
        atom_setsym(end, gensym(id.c_str()));
        dictionary_appendatoms(cord, gensym("destination"), 2, end);
        a = object_atom(wrapped("patchline", cord));
        atomarray_appendatom(linearray, &a);
    }
    dictionary_appendatomarray(settings, gensym("boxes"), reinterpret_cast<t_object *>(boxarray));
    dictionary_appendatomarray(settings, gensym("lines"), reinterpret_cast<t_object *>(linearray));
    return wrapped("patcher", settings);
}

// The dictionary travels as one object atom, the constructor's sole argument. It stays with the
// caller, which reads it again in later iterations and frees it at the end.
t_object *read_patcher(t_dictionary *d)
{
    t_atom a = object_atom(d);
    return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &a));
}

t_dictionary *write_patcher(t_object *p)
{
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    return d;
}

// Cords made, so a shape that lost its cords shows it.
double cord_count(t_object *p)
{
    return static_cast<double>(linklist_getsize(reinterpret_cast<t_jpatcher *>(p)->p_lines));
}

void BM_to_patcher(benchmark::State &state)
{
    t_dictionary *d = patcher_dictionary(state.range(0));
    // An extra patcher, read and freed before the timing starts, supplies the cord counter. For
    // 1,000 boxes it should show 999; a lower figure means the timings cover less work than
    // intended.
    t_object *probe = read_patcher(d);
    state.counters["cords"] = cord_count(probe);
    object_free(probe);
    for (auto _ : state) {
        t_object *p = read_patcher(d);
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(d);
}
BENCHMARK(BM_to_patcher)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_to_dictionary(benchmark::State &state)
{
    t_dictionary *source = patcher_dictionary(state.range(0));
    t_object *p = read_patcher(source);
    for (auto _ : state) {
        // The same live patcher is written on each round, so the loop measures writing alone; the
        // dictionary it yields is freed off the clock.
        t_dictionary *d = write_patcher(p);
        state.PauseTiming();
        object_free(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(p);
    object_free(source);
}
BENCHMARK(BM_to_dictionary)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_to_text(benchmark::State &state)
{
    t_dictionary *source = patcher_dictionary(state.range(0));
    t_object *p = read_patcher(source);
    t_dictionary *d = write_patcher(p);
    for (auto _ : state) {
        // The text comes back in a new buffer that the caller has to release with sysmem_freeptr,
        // not object_free.
        char *text = dictionary_object_stringify(d, 0);
        benchmark::DoNotOptimize(text);
        state.PauseTiming();
        sysmem_freeptr(text);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(d);
    object_free(p);
    object_free(source);
}
BENCHMARK(BM_to_text)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_free(benchmark::State &state)
{
    t_dictionary *source = patcher_dictionary(state.range(0));
    for (auto _ : state) {
        // A patcher can be freed once, so each round needs a new one, read while the clock is
        // stopped.
        state.PauseTiming();
        t_object *p = read_patcher(source);
        state.ResumeTiming();
        object_free(p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(source);
}
BENCHMARK(BM_free)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}
