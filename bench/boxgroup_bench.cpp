// What box groups add to loading and saving: a patcher dictionary of 2,000
// cheap boxes, read into a patcher and written back, without groups and with
// 1,000 groups of two boxes each (the second argument). Compare the pairs:
// the groups should add at most a tenth.
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_dictionary.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include "bench/bench_boxes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds a patcher dictionary in memory, then times reading it into a patcher and writing that
// patcher into a new dictionary. Building the dictionary also starts the kernel and registers the
// box class, so it has to come before any patcher is read. The two arguments are the number of
// boxes and of groups; as the boxes are the same in both runs of a pair, the difference in time is
// the cost of the groups.
t_class *s_class = nullptr;

void *bench_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(s_class, argc, argv);
}

void setup()
{
    // The class pointer doubles as the mark that set-up is done, so later calls return at once.
    if (s_class)
        return;
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    zov_patcher_init();
    zov_patcher_internals_init();
    s_class = zov_bench::cheap_box_class("groupbenchbox", fn_cast<method>(bench_box_new));
}

t_atom object_atom(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// Gives a dictionary with the one entry key : inner. Callers keep and free only the outer one.
t_dictionary *wrapped(const char *key, t_dictionary *inner)
{
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, gensym(key), reinterpret_cast<t_object *>(inner));
    return d;
}

std::string id_of(long i)
{
    // Indexes count from 0 and ids from 1: index 0 is obj-1.
    return "obj-" + std::to_string(i + 1);
}

// The result is nested as "patcher", holding "boxes", an array of "box" entries, and, if asked
// for, "boxgroups", an array of entries that list box ids. The caller frees the outermost
// dictionary.
t_dictionary *patcher_dictionary(long boxes, long groups)
{
    setup();
    t_dictionary *settings = dictionary_new();
    dictionary_appendlong(settings, gensym("fileversion"), 1);
    dictionary_appendsym(settings, gensym("classnamespace"), _sym_box);
    t_atomarray *boxarray = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (long i = 0; i < boxes; ++i) {
        t_dictionary *box = dictionary_new();
        dictionary_appendsym(box, gensym("zovclass"), gensym("groupbenchbox"));
        dictionary_appendsym(box, gensym("id"), gensym(id_of(i).c_str()));
        t_atom rect[4];
        // Lays the boxes out 40 to a row, 50 apart across and 30 apart down. Box 41 gets column 1
        // and row 1, so 50, 30; the row division has to stay in whole numbers, before the cast.
        atom_setfloat(rect, 50.0 * static_cast<double>(i % 40));
        atom_setfloat(rect + 1, 30.0 * static_cast<double>(i / 40));
        atom_setfloat(rect + 2, 40);
        atom_setfloat(rect + 3, 22);
        dictionary_appendatoms(box, _sym_patching_rect, 4, rect);
        t_atom a = object_atom(wrapped("box", box));
        atomarray_appendatom(boxarray, &a);
    }
    dictionary_appendatomarray(settings, gensym("boxes"), reinterpret_cast<t_object *>(boxarray));
    // Without groups the key is left out altogether, rather than added with an empty array.
    if (groups > 0) {
        t_atomarray *grouparray = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
        for (long g = 0; g < groups; ++g) {
            t_atom ids[2];
            // Group g takes boxes 2g and 2g + 1, so no box is in two groups. Group 999 holds
            // obj-1999 and obj-2000, which is why the number of boxes must be at least twice the
            // number of groups.
            atom_setsym(ids, gensym(id_of(2 * g).c_str()));
            atom_setsym(ids + 1, gensym(id_of(2 * g + 1).c_str()));
            t_dictionary *group = dictionary_new();
            dictionary_appendatoms(group, gensym("boxes"), 2, ids);
            t_atom a = object_atom(group);
            atomarray_appendatom(grouparray, &a);
        }
        dictionary_appendatomarray(settings, gensym("boxgroups"), reinterpret_cast<t_object *>(grouparray));
    }
    return wrapped("patcher", settings);
}

t_object *read_patcher(t_dictionary *d)
{
    t_atom a = object_atom(d);
    return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &a));
}

void BM_load(benchmark::State &state)
{
    t_dictionary *d = patcher_dictionary(state.range(0), state.range(1));
    for (auto _ : state) {
        // Each pass reads the same dictionary, which stays alive until after the loop.
        t_object *p = read_patcher(d);
        benchmark::DoNotOptimize(p);
        // Freeing the patcher is kept out of the time, so the figure is for loading alone.
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    // Items are boxes, not groups, so the rates of a pair can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(d);
}
BENCHMARK(BM_load)->Args({2000, 0})->Args({2000, 1000})->Unit(benchmark::kMillisecond);

void BM_save(benchmark::State &state)
{
    t_dictionary *d = patcher_dictionary(state.range(0), state.range(1));
    // The patcher is read once, outside the loop, and saved again in each pass.
    t_object *p = read_patcher(d);
    for (auto _ : state) {
        // Each save goes into a fresh dictionary, so no pass meets entries left by the one before;
        // making it is timed, freeing it is not.
        t_dictionary *out = dictionary_new();
        jpatcher_appendtodictionary(p, out);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        object_free(out);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(p);
    object_free(d);
}
BENCHMARK(BM_save)->Args({2000, 0})->Args({2000, 1000})->Unit(benchmark::kMillisecond);

}
