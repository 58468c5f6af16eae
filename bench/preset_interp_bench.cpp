// Preset recall, two-slot interpolation and weighted recall over N objects
// stored in slots 1 and 2: per call, slot b (and every weighted slot) is
// indexed once, so the cost per object stays flat as N grows.
#include "core/object/messages/dispatch.h"
#include "parameters/preset/preset_slots.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Defines a small object class whose whole state is one integer, fills a preset bank with N such
// objects at two sets of values, and times three ways of setting them back. The class answers
// "preset" by passing its value to preset_int and "int" by overwriting the value. Each benchmark
// builds its own objects and bank before its timed loop, which then makes nothing but bank calls.
struct knob {
    t_object ob;
    t_atom_long value;
};

t_class *s_knob = nullptr;

void knob_preset(knob *x)
{
    preset_int(&x->ob, x->value);
}

void knob_int(knob *x, t_atom_long v)
{
    x->value = v;
}

void kernel()
{
    // The initialiser of a function-local static runs once, so the class is registered a single
    // time although a new setup is built for every run.
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        t_class *c = class_new("knob", nullptr, nullptr, sizeof(knob), nullptr, 0);
        class_addmethod(c, fn_cast<method>(knob_preset), "preset", 0);
        class_addmethod(c, fn_cast<method>(knob_int), "int", ATOM_LONG, 0);
        class_register(_sym_nobox, c);
        s_knob = c;
        return true;
    }();
    (void)started;
}

struct setup {
    explicit setup(long n)
    {
        kernel();
        for (long i = 0; i < n; ++i) {
            auto *k = static_cast<knob *>(object_alloc(s_knob));
            k->value = i;
            // Only the header's address is kept. It is the first member of knob, which is what
            // lets the loop below cast it back to knob.
            knobs.push_back(&k->ob);
        }
        // Knob i is stored as i in slot 1 and, after the loop, as i + 100 in slot 2: knob 7 has 7
        // and 107, with 57 halfway.
        bank.store(1, knobs);
        for (t_object *o : knobs)
            reinterpret_cast<knob *>(o)->value += 100;
        bank.store(2, knobs);
    }
    ~setup()
    {
        for (t_object *o : knobs)
            object_free(o);
    }
    std::vector<t_object *> knobs;
    zov_preset::bank bank;
};

void BM_preset_int(benchmark::State &state)
{
    setup s(state.range(0));
    for (auto _ : state)
        s.bank.recall(1);
    // Counts objects, not calls, so the reported rate can be compared between sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_preset_float(benchmark::State &state)
{
    setup s(state.range(0));
    for (auto _ : state)
        s.bank.interpolate(1, 2, 0.5);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_preset_recallmulti(benchmark::State &state)
{
    setup s(state.range(0));
    t_atom av[2];
    atom_setfloat(av, 1.5);
    atom_setfloat(av + 1, 2.5);
    for (auto _ : state)
        s.bank.recall_multi(2, av);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_preset_int)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_preset_float)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_preset_recallmulti)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}
