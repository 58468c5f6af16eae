// Shared pieces of the array and string objects' benchmarks: the kernel
// with the data classes, boxes made by name, registered inputs, and the
// per-element and per-bang counters.
#pragma once

#include "objects/data/array_box.h"
#include "objects/data/string_box.h"
#include "zov/atom.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

namespace bench_values {

inline void start()
{
    static const bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        arrayobj_initclass();
        stringobj_initclass();
        return true;
    }();
    (void)started;
}

inline t_object *make_box(const char *classname, const char *args = "")
{
    long ac = 0;
    t_atom *av = nullptr;
    if (*args)
        atom_setparse(&ac, &av, args);
    auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(classname), ac, av));
    sysmem_freeptr(av);
    return x;
}

// Sends "array NAME" (or "string NAME") for a value registered by the caller
// into inlet n of x: the value is copied into the slot once.
inline void send_named(t_object *x, long n, const char *selector, t_symbol *name)
{
    t_atom a;
    atom_setsym(&a, name);
    void *target = n == 0 ? static_cast<void *>(x) : inlet_nth(x, n);
    typedmess(target, gensym(selector), 1, &a);
}

inline t_symbol *register_array(const std::vector<t_atom> &atoms)
{
    t_atomarray *a = atomarray_newflags(static_cast<long>(atoms.size()), const_cast<t_atom *>(atoms.data()), 3);
    t_symbol *name = symbol_unique();
    arrayobj_register(&a->ob, &name);
    return name;
}

inline t_symbol *register_string(const std::string &text)
{
    t_string *s = string_new(text.c_str());
    t_symbol *name = symbol_unique();
    stringobj_register(&s->s_obj, &name);
    return name;
}

// Time per element (seconds, shown with their prefix) and allocations per
// bang, from the counts taken around the timed loop.
inline void report(benchmark::State &state, long elements, long allocations_before, const std::atomic<long> &counter)
{
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(elements) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_bang"] =
        static_cast<double>(counter.load() - allocations_before) / static_cast<double>(state.iterations());
}

}
