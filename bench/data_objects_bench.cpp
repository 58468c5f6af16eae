// The data objects: a 16-atom list stored into an array box and an "array"
// message stored into a processing object's input slot (time and heap
// allocations per message, 0 once warm), and the relaxed-text conversion
// and the dictionary-to-atoms walk at 1,000 and 10,000 entries (linear).
#include "objects/data/array_box.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "allocation_counter.h"

namespace {

// Casts by way of void (*)(), which GCC's -Wcast-function-type accepts as a neutral type. F must
// be a function pointer, and the result may only be called with the function's real signature.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void start()
{
    static const bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        arrayobj_initclass();
        return true;
    }();
    (void)started;
}

// Averages the allocations since `before` over the iterations: 2,000 more in 1,000 iterations
// gives 2. Call it after the loop, with `before` read after any warm-up. In BM_jsonfromstring a
// "message" is one conversion.
void count_allocations(benchmark::State &state, long before)
{
    // Under the sanitizers only the kernel's blocks are counted.
    state.counters["allocations_per_message"] =
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_array_box_list16(benchmark::State &state)
{
    start();
    auto *box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("array"), 0, nullptr));
    t_atom list[16];
    for (long i = 0; i < 16; ++i)
        atom_setlong(list + i, i);
    t_symbol *s_list = gensym("list");
    // Four messages ahead of the count let the box make its first-time allocations, so that only
    // those of the steady state are reported.
    for (int i = 0; i < 4; ++i)
        typedmess(box, s_list, 16, list);
    const long before = s_allocations.load();
    for (auto _ : state)
        typedmess(box, s_list, 16, list);
    count_allocations(state, before);
    object_free(box);
}
BENCHMARK(BM_array_box_list16);

// A processing object of one value inlet whose computation does nothing.
struct slot_owner {
    // Comes first because the object system handles a slot_owner through a t_object pointer.
    t_object ob;
};

t_class *slot_owner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("data_bench_slot_owner", nullptr, nullptr, sizeof(slot_owner), nullptr, 0);
        arrayobj_setupclass(made, 1, 0, 0);
        // The unary plus turns the captureless lambda into the function pointer that as_method
        // needs. The empty body keeps any computation out of the measured time.
        class_addmethod(made, as_method(+[](slot_owner *) {}), "bang", 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// The message carries the array's name, not its atoms, so finding the array by that name is part
// of the measured cost.
void BM_array_message_into_slot(benchmark::State &state)
{
    start();
    auto *x = static_cast<t_object *>(object_alloc(slot_owner_class()));
    arrayobj_setupobject_direct(x, 1, 0);
    t_atom atoms[16];
    for (long i = 0; i < 16; ++i)
        atom_setlong(atoms + i, i);
    t_atomarray *value = atomarray_newflags(16, atoms, 3);
    t_symbol *name = gensym("data_bench_value");
    // Has to precede the messages, which refer to the array by this name.
    arrayobj_register(&value->ob, &name);
    t_atom named;
    atom_setsym(&named, name);
    t_symbol *s_array = gensym("array");
    for (int i = 0; i < 4; ++i)
        typedmess(x, s_array, 1, &named);
    const long before = s_allocations.load();
    for (auto _ : state)
        typedmess(x, s_array, 1, &named);
    count_allocations(state, before);
    object_free(x);
    object_free(value);
}
BENCHMARK(BM_array_message_into_slot);

// Two entries give "key0 : 0 key1 : 1 ": pairs without braces, quotes or commas. The keys are
// distinct, so the text stands for exactly `entries` pairs.
std::string relaxed_text(long entries)
{
    std::string text;
    for (long i = 0; i < entries; ++i)
        text += "key" + std::to_string(i) + " : " + std::to_string(i) + " ";
    return text;
}

void BM_jsonfromstring(benchmark::State &state)
{
    start();
    const std::string text = relaxed_text(state.range(0));
    // Read after the text is built, so that building it isn't counted.
    const long before = s_allocations.load();
    for (auto _ : state) {
        long n = 0;
        char *json = nullptr;
        dictobj_jsonfromstring(&n, &json, text.c_str());
        benchmark::DoNotOptimize(json);
        // The result is released in the same pass, so its allocation and release are both timed
        // and memory doesn't grow with the iterations.
        sysmem_freeptr(json);
    }
    count_allocations(state, before);
    // Gives the fit its N; with both sizes run, the library can report the linear coefficient and
    // its error.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_jsonfromstring)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

void BM_dictionarytoatoms(benchmark::State &state)
{
    start();
    t_dictionary *d = dictionary_new();
    // Filled before the loop, so that neither the symbols nor the insertions are timed.
    for (long i = 0; i < state.range(0); ++i)
        dictionary_appendlong(d, gensym(("key" + std::to_string(i)).c_str()), i);
    for (auto _ : state) {
        long ac = 0;
        // Count and pointer start empty on each pass, since the array from the pass before has
        // been freed.
        t_atom *av = nullptr;
        dictobj_dictionarytoatoms(d, &ac, &av);
        benchmark::DoNotOptimize(av);
        sysmem_freeptr(av);
    }
    state.SetComplexityN(state.range(0));
    object_free(d);
}
BENCHMARK(BM_dictionarytoatoms)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}
