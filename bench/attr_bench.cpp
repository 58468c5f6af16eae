#include "core/object/classes/attr.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

struct mixer {
    t_object ob;
    double gain;
};

// A registered class with a clipped "gain" at a field and a clipped plain
// attribute "level" of its own storage.
mixer *make_mixer()
{
    static const bool started = (zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME), true);
    (void)started;
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("attr_bench_mixer", nullptr, nullptr, sizeof(mixer), nullptr, 0);
        t_object *gain = attr_offset_new("gain", _sym_float64, 0, nullptr, nullptr, offsetof(mixer, gain));
        attr_addfilterset_clip(gain, 1, 1, 0.0, 2.0);
        class_addattr(c, gain);
        t_object *level = attribute_new("level", _sym_long, 0, nullptr, nullptr);
        attr_addfilterset_clip(level, 1, 1, 0.0, 127.0);
        class_addattr(c, level);
        class_register(gensym("nobox"), c);
    }
    return static_cast<mixer *>(object_alloc(c));
}

// A write by name through the set filter: lookup, the filtered copy on the
// stack, the setter and the notification.
void BM_filtered_write_by_name(benchmark::State &state)
{
    mixer *x = make_mixer();
    t_symbol *name = gensym(state.range(0) ? "level" : "gain");
    t_atom a;
    atom_setfloat(&a, 3.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(object_attr_setvalueof(x, name, 1, &a));
    object_free(x);
}
BENCHMARK(BM_filtered_write_by_name)->ArgName("plain")->Arg(0)->Arg(1);

// The attribute's own filtered write, without lookup or notification.
void BM_filtered_write_wrapper(benchmark::State &state)
{
    mixer *x = make_mixer();
    auto *attr = reinterpret_cast<t_attr *>(object_attr_get(x, gensym("gain")));
    t_atom a;
    atom_setfloat(&a, 3.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(attr_filterset_wrap(x, attr, 1, &a));
    object_free(x);
}
BENCHMARK(BM_filtered_write_wrapper);

// A scalar read by name into a one-atom buffer on the caller's stack.
void BM_scalar_get(benchmark::State &state)
{
    mixer *x = make_mixer();
    t_symbol *name = gensym(state.range(0) ? "level" : "gain");
    for (auto _ : state)
        benchmark::DoNotOptimize(object_attr_getfloat(x, name));
    object_free(x);
}
BENCHMARK(BM_scalar_get)->ArgName("plain")->Arg(0)->Arg(1);

}
