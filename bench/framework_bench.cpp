// The framework's call paths against the kernel's own: a "float" through
// its trampoline against the handler called directly with a new one-atom
// list, and an attribute set by name against a kernel offset attribute on
// an object registered and attached to itself as the creator does.
#include "min.h"

#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/registration.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

// Times a float delivered through the framework or straight to a handler, and an attribute set by
// name on a framework object or on a plain kernel one. start brings up the kernel and registers
// this class once; both make functions call it first, so no object is made before that. Each
// object belongs to the benchmark that made it until it is freed, and set_gain_by_name frees the
// one it is handed.
class bench_object : public orv::min::object<bench_object> {
public:
    double last = 0;
    orv::min::message<> number{this, "number", [this](const orv::min::atoms &args, int) {
                                   last = orv::min::first_float(args);
                                   return orv::min::atoms{};
                               }};
    orv::min::attribute<double, orv::min::threadsafe::yes> gain{this, "gain", 0.0};
};

// ob has to stay the first member, since the kernel handles the whole struct through a t_object
// pointer.
struct plain {
    t_object ob;
    double gain;
};

void start()
{
    static const bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        orv::min::wrap_as_zov_external<bench_object>("bench_object", "framework_bench_object.cpp", nullptr,
                                                     nullptr);
        return true;
    }();
    (void)started;
}

t_object *make_framework_object()
{
    start();
    // The name looked up is that of the source file passed to wrap_as_zov_external without its
    // extension, not the C++ class name.
    return static_cast<t_object *>(object_new_typed(gensym("box"), gensym("framework_bench_object"), 0, nullptr));
}

t_object *make_plain_object()
{
    start();
    static t_class *c = nullptr;
    // The class is built and registered on the first call and reused later, so repeated benchmark
    // runs do not register it again.
    if (!c) {
        c = class_new("framework_bench_plain", nullptr, nullptr, sizeof(plain), nullptr, 0);
        class_addattr(c, attr_offset_new("gain", _sym_float64, 0, nullptr, nullptr, offsetof(plain, gain)));
        class_register(gensym("nobox"), c);
    }
    // The class has no constructor function, so the object is allocated directly and then attached
    // by hand.
    auto *x = static_cast<t_object *>(object_alloc(c));
    object_attach_byptr_register(x, x, gensym("box"));
    return x;
}

void BM_float_through_trampoline(benchmark::State &state)
{
    t_object *x = make_framework_object();
    for (auto _ : state)
        orv::min::wrapper_method_float<bench_object>(x, 0.5);
    object_free(x);
}
BENCHMARK(BM_float_through_trampoline);

void BM_float_handler_direct(benchmark::State &state)
{
    double last = 0;
    const orv::min::function handler = [&last](const orv::min::atoms &args, int) {
        last = orv::min::first_float(args);
        return orv::min::atoms{};
    };
    // The one-atom list is built anew in each pass, so its construction is part of the measured
    // time.
    for (auto _ : state)
        benchmark::DoNotOptimize(handler(orv::min::atoms{orv::min::make_atom(0.5)}, 0));
    benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_float_handler_direct);

// Sets "gain" by name on the object, then frees it.
void set_gain_by_name(benchmark::State &state, t_object *x)
{
    t_atom a;
    atom_setfloat(&a, 0.25);
    // The symbol is looked up once before the loop, so the figure covers finding the attribute and
    // setting it, not gensym.
    t_symbol *name = gensym("gain");
    for (auto _ : state)
        benchmark::DoNotOptimize(object_attr_setvalueof(x, name, 1, &a));
    object_free(x);
}

void BM_attribute_set_framework(benchmark::State &state)
{
    set_gain_by_name(state, make_framework_object());
}
BENCHMARK(BM_attribute_set_framework);

void BM_attribute_set_kernel_offset(benchmark::State &state)
{
    set_gain_by_name(state, make_plain_object());
}
BENCHMARK(BM_attribute_set_kernel_offset);

}
