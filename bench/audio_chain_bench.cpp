// One tick of a compiled chain of 100 gains (y = 0.5 x) in series into
// dac~, 64-sample vectors, against a loop that calls the same routine on the
// same number of buffers: the chain's own cost per vector is what lies
// between the two (target: at most 1.3 times the loop).
#include "bench_scratch.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "platform/audio/zovaudio_offline.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/audio.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr long kVs = 64;
constexpr int kGains = 100;

struct gain {
    t_zaudio_object z;
};

t_class *s_gain = nullptr;

void gain_perform(t_object *, t_object *, double **ins, long, double **outs, long, long frames, long, void *)
{
    const double *in = ins[0];
    double *out = outs[0];
    for (long i = 0; i < frames; ++i)
        out[i] = 0.5 * in[i];
}

void gain_dsp64(gain *x, t_object *chain, short *, double, long, long)
{
    dsp_add64(chain, &x->z.z_ob, gain_perform, 0, nullptr);
}

void *gain_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<gain *>(object_alloc(s_gain));
    z_dsp_setup(&x->z, 1);
    outlet_new(x, "signal");
    return x;
}

void gain_free(gain *x)
{
    z_dsp_free(&x->z);
}

t_object *make_chain()
{
    zov_bench::init();
    zov_patcher_init();
    jnewobj_initclass();
    z_sysinit(0);
    zovaudio_offline_register_testclasses();
    s_gain = class_new("benchgain~", fn_cast<method>(gain_new), fn_cast<method>(gain_free), sizeof(gain), nullptr,
                       ATOM_VARARGS, 0);
    class_addmethod(s_gain, fn_cast<method>(gain_dsp64), "dsp64", ATOM_PRIVATE, 0);
    class_dspinit(s_gain);
    class_register(_sym_box, s_gain);
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_object *prev = newobject_sprintf(p, "@zovclass newobj @text \"zovtest.in~ 1\" @patching_rect 0 0 80 20");
    for (int i = 0; i <= kGains; ++i) {
        t_object *next = i < kGains ? newobject_sprintf(p, "@zovclass newobj @text benchgain~ @patching_rect 0 0 80 20")
                                    : newobject_sprintf(p, "@zovclass newobj @text \"dac~ 1\" @patching_rect 0 0 80 20");
        t_atom av[4];
        atom_setobj(av, prev);
        atom_setlong(av + 1, 0);
        atom_setobj(av + 2, next);
        atom_setlong(av + 3, 0);
        t_atom rv;
        object_method_typed(p, gensym("connect"), 4, av, &rv);
        prev = next;
    }
    zovaudio_offline_open(44100, kVs, 1, 1);
    zovaudio_start();
    return p;
}

void BM_chain_tick(benchmark::State &state)
{
    static t_object *patcher = make_chain();
    (void)patcher;
    std::vector<double> in(kVs, 1.0), out(kVs);
    const double *ins[] = {in.data()};
    double *outs[] = {out.data()};
    for (auto _ : state) {
        zovaudio_offline_render(ins, outs, kVs);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_chain_tick);

// The same routines on the same number of buffers, called in a plain loop
// as the chain calls them (through a pointer, the vector size not known to
// the compiler), with the input copied in and the last buffer added into
// the output.
void BM_same_routines_in_a_loop(benchmark::State &state)
{
    std::vector<std::vector<double>> buffers(kGains + 1, std::vector<double>(kVs));
    std::vector<double> in(kVs, 1.0), out(kVs);
    // Read through volatiles: neither is known to the compiler.
    t_perfroutine64 volatile routine_seen = gain_perform;
    volatile long frames_seen = kVs;
    const t_perfroutine64 routine = routine_seen;
    const long frames = frames_seen;
    for (auto _ : state) {
        std::copy(in.begin(), in.end(), buffers[0].begin());
        for (int i = 0; i < kGains; ++i) {
            double *ins[] = {buffers[static_cast<size_t>(i)].data()};
            double *outs[] = {buffers[static_cast<size_t>(i) + 1].data()};
            routine(nullptr, nullptr, ins, 1, outs, 1, frames, 0, nullptr);
        }
        std::fill(out.begin(), out.end(), 0.0);
        for (long s = 0; s < frames; ++s)
            out[static_cast<size_t>(s)] += buffers[kGains][static_cast<size_t>(s)];
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_same_routines_in_a_loop);

} // namespace
