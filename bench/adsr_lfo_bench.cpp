// The envelope and LFO objects, built as their bundles build them. The
// framework's per-sample loop over the envelope with no attribute inlet
// connected against a loop calling its sample operator directly over the
// same buffers (target: at most 1.5 times); the loop with all ten attribute
// inlets connected to signals, and the LFO's real-time factor at 48 kHz, as
// counters. Same-run wall times; for instructions:
//   valgrind --tool=callgrind --toggle-collect='*::envelope_sample_loop(*' (and
//   '*::envelope_direct_calls(*') build/opt/bench/adsr_lfo_bench --benchmark_filter=direct
#include "bench_timing.h"
#include "externals/devices/modulators/adsr_tilde.h"
#include "externals/devices/modulators/stereolfo_tilde.h"
#include "min/trampolines.h"

#include "zov/kernel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using bench_timing::seconds;

constexpr long kFrames = 4800;
constexpr long kInlets = 11;

void init_once()
{
    static const bool done = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return true;
    }();
    (void)done;
}

// A looping envelope (10 ms attack, 20 ms decay, 30 ms release, curved),
// so every stage runs during the measurement.
adsr_tilde &envelope()
{
    static adsr_tilde *e = [] {
        init_once();
        auto *o = new adsr_tilde;
        o->set_signal_parameters(48000.0, 64);
        (*o->messages().at("dspsetup"))(orv::min::atoms{}, -1);
        o->loop_mode_attribute.set(orv::min::atoms{orv::min::make_atom(2)}, false);
        for (auto [name, v] : {std::pair{"attack_time", 10.0}, {"decay_time", 20.0}, {"sustain", 0.5},
                               {"release_time", 30.0}, {"attack_slope", 0.5}, {"release_slope", -0.5}})
            o->attributes().at(name)->set(orv::min::atoms{orv::min::make_atom(v)}, false);
        (*o->messages().at("float"))(orv::min::atoms{orv::min::make_atom(1.0)}, 0);
        return o;
    }();
    return *e;
}

struct buffers {
    std::vector<std::vector<double>> in = std::vector<std::vector<double>>(kInlets, std::vector<double>(kFrames));
    std::vector<double> out0 = std::vector<double>(kFrames), out1 = std::vector<double>(kFrames);
    double *ins[kInlets];
    double *outs[2];
    buffers()
    {
        // Inlet values inside every range, changing each sample.
        for (long k = 0; k < kInlets; ++k) {
            ins[k] = in[static_cast<size_t>(k)].data();
            for (long i = 0; i < kFrames; ++i)
                ins[k][i] = k == 0 ? 1.0 : 0.25 + 0.2 * std::sin(0.001 * static_cast<double>(i + k));
        }
        outs[0] = out0.data();
        outs[1] = out1.data();
    }
};

__attribute__((noinline)) void envelope_sample_loop(adsr_tilde &o, buffers &b)
{
    orv::min::sample_loop(o, b.ins, b.outs, 2, kFrames);
}

__attribute__((noinline)) void envelope_direct_calls(adsr_tilde &o, buffers &b)
{
    for (long i = 0; i < kFrames; ++i) {
        const auto y = o(b.ins[0][i]);
        b.outs[0][i] = y[0];
        b.outs[1][i] = y[1];
    }
}

void BM_envelope_sample_loop_against_direct_calls(benchmark::State &state)
{
    adsr_tilde &o = envelope();
    o.attribute_map().clear();
    buffers b;
    double loop = 0, direct = 0;
    for (auto _ : state) {
        loop += seconds([&] { envelope_sample_loop(o, b); });
        benchmark::DoNotOptimize(b.out0.data());
        direct += seconds([&] { envelope_direct_calls(o, b); });
        benchmark::DoNotOptimize(b.out0.data());
    }
    state.counters["ratio"] = loop / direct;
    state.counters["running"] = b.out1[kFrames - 1]; // 1: the envelope was looping
    state.counters["loop_ns_per_sample"] = loop / (double(state.iterations()) * kFrames) * 1e9;
    state.counters["direct_ns_per_sample"] = direct / (double(state.iterations()) * kFrames) * 1e9;
}
BENCHMARK(BM_envelope_sample_loop_against_direct_calls)->Unit(benchmark::kMicrosecond);

// Signals at inlets 1 to 10: each sets its attribute (clamp and setter)
// before every sample, the envelope takes all ten.
void BM_envelope_with_ten_signal_inlets(benchmark::State &state)
{
    adsr_tilde &o = envelope();
    auto &map = o.attribute_map();
    map.clear();
    for (long k = 1; k < kInlets; ++k)
        map.emplace_back(static_cast<int>(k), o.inlets()[static_cast<size_t>(k)]->attribute());
    buffers b;
    double loop = 0, plain = 0;
    for (auto _ : state) {
        loop += seconds([&] { envelope_sample_loop(o, b); });
        benchmark::DoNotOptimize(b.out0.data());
    }
    map.clear();
    for (long i = 0; i < static_cast<long>(state.iterations()); ++i)
        plain += seconds([&] { envelope_sample_loop(o, b); });
    state.counters["ns_per_sample"] = loop / (double(state.iterations()) * kFrames) * 1e9;
    state.counters["times_unconnected"] = loop / plain;
}
BENCHMARK(BM_envelope_with_ten_signal_inlets)->Unit(benchmark::kMicrosecond);

// The LFO object's vector call at 48 kHz, 64-sample vectors, a sine with a
// stereo offset: seconds of signal per second of computing.
void BM_stereo_lfo_realtime_factor(benchmark::State &state)
{
    init_once();
    static stereolfo_tilde *lfo = [] {
        auto *o = new stereolfo_tilde;
        o->set_signal_parameters(48000.0, 64);
        (*o->messages().at("dspsetup"))(orv::min::atoms{}, -1);
        o->frequency.set(orv::min::atoms{orv::min::make_atom(2.5)}, false);
        o->stereophase.set(orv::min::atoms{orv::min::make_atom(90.0)}, false);
        o->duty.set(orv::min::atoms{orv::min::make_atom(0.3)}, false);
        return o;
    }();
    std::vector<double> l(64), r(64);
    double *outs[] = {l.data(), r.data()};
    const long vectors = kFrames / 64;
    double spent = 0;
    for (auto _ : state) {
        spent += seconds([&] {
            for (long v = 0; v < vectors; ++v)
                (*lfo)(orv::min::audio_bundle{nullptr, 0, 64}, orv::min::audio_bundle{outs, 2, 64});
        });
        benchmark::DoNotOptimize(l.data());
    }
    const double signal = double(state.iterations()) * double(vectors * 64) / 48000.0;
    state.counters["realtime_factor"] = signal / spent;
    state.counters["ns_per_sample"] = spent / (double(state.iterations()) * double(vectors * 64)) * 1e9;
}
BENCHMARK(BM_stereo_lfo_realtime_factor)->Unit(benchmark::kMicrosecond);

} // namespace
