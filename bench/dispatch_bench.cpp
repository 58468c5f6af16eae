/*
 * Times sending a message to a small object, either through typedmess, which takes atoms, or
 * through object_method_imp with raw pointer-size arguments. Each benchmark has make_counter
 * register a fresh class and build one instance, fetches its selector before the timed loop and
 * frees the object after it. The methods add to the object's total, which goes to DoNotOptimize at
 * the end so that their work counts as used.
 */
#include "core/object/messages/dispatch.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The object header must stay first, since one pointer serves both as the object given to
// typedmess and as the counter the methods receive.
struct counter {
    t_object ob;
    t_atom_long total;
};

void *counter_int(counter *x, t_atom_long v)
{
    x->total += v;
    return nullptr;
}

void *counter_list(counter *x, t_symbol *, long ac, t_atom *av)
{
    // The list benchmark sends 0, 1, 2 and 3, so each message adds 6.
    for (long i = 0; i < ac; ++i)
        x->total += atom_getlong(av + i);
    return nullptr;
}

void *counter_anything(counter *x, t_symbol *, long ac, t_atom *)
{
    x->total += ac;
    return nullptr;
}

// A registered class with the three methods and enough others that the
// searched selectors do not come first.
counter *make_counter(int extra_methods)
{
    // Keeps class names distinct, since every call registers another class: dispatch_bench_1, then
    // dispatch_bench_2.
    static int serial = 0;
    // A function-local static, so the kernel starts once, on the first call and before class_new
    // needs it.
    static const bool started = (zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME), true);
    (void)started;
    const std::string name = "dispatch_bench_" + std::to_string(++serial);
    t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(counter), nullptr, 0);
    // With 30 fillers, "int" is the 31st method added.
    for (int i = 0; i < extra_methods; ++i)
        class_addmethod(c, fn_cast<method>(&counter_int), ("filler" + std::to_string(i)).c_str(), ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(&counter_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(&counter_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(&counter_anything), "anything", ATOM_VARARGS, 0);
    class_register(gensym("nobox"), c);
    return static_cast<counter *>(object_alloc(c));
}

// A message to a typed method: lookup, conversion and the typed call.
void BM_typedmess_int(benchmark::State &state)
{
    counter *x = make_counter(static_cast<int>(state.range(0)));
    t_symbol *s = gensym("int");
    t_atom a;
    atom_setlong(&a, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(typedmess(x, s, 1, &a));
    benchmark::DoNotOptimize(x->total);
    object_free(x);
}
BENCHMARK(BM_typedmess_int)->Arg(0)->Arg(30);

// A list of four atoms to a method with variable arguments.
void BM_typedmess_list(benchmark::State &state)
{
    counter *x = make_counter(static_cast<int>(state.range(0)));
    t_symbol *s = gensym("list");
    t_atom av[4];
    for (int i = 0; i < 4; ++i)
        atom_setlong(av + i, i);
    for (auto _ : state)
        benchmark::DoNotOptimize(typedmess(x, s, 4, av));
    benchmark::DoNotOptimize(x->total);
    object_free(x);
}
BENCHMARK(BM_typedmess_list)->Arg(0)->Arg(30);

// A selector the class does not know: the search misses, then "anything".
void BM_typedmess_anything(benchmark::State &state)
{
    counter *x = make_counter(static_cast<int>(state.range(0)));
    t_symbol *s = gensym("dispatch_bench_unknown");
    t_atom a;
    atom_setlong(&a, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(typedmess(x, s, 1, &a));
    benchmark::DoNotOptimize(x->total);
    object_free(x);
}
BENCHMARK(BM_typedmess_anything)->Arg(0)->Arg(30);

// The direct call with pointer-size arguments.
void BM_object_method(benchmark::State &state)
{
    counter *x = make_counter(0);
    t_symbol *s = gensym("int");
    // The 1 travels in a pointer-size slot and arrives as the method's t_atom_long, so total grows
    // by 1 a call without an atom being read.
    for (auto _ : state)
        benchmark::DoNotOptimize(object_method_imp(x, s, reinterpret_cast<void *>(1), nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr));
    benchmark::DoNotOptimize(x->total);
    object_free(x);
}
BENCHMARK(BM_object_method);

}
