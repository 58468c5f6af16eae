// Two same-run ratios of the voice shell. The noisy-shapes block (its
// generator behind the sample-rate limiter) per host sample at 96 kHz
// against 44.1 kHz, where the limiter is a pass-through:
// the generator runs 0.459 times a sample at 96 kHz, so the ratio should
// stay at or below 0.65. And the framework's per-sample loop of a plain
// one-in, one-out object against a loop calling its per-sample function
// over the same buffers: at or below 1.3.

#include "bench_timing.h"
#include "externals/devices/voice/blocks/devices/pland/noisy_shapes.h"
#include "externals/dsp/fast_math.h"
#include "min/trampolines.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using bench_timing::seconds;

constexpr int kFrames = 4800;

double perHostSample(float host, float &sink)
{
    kelmara::blocks::pland::NoisyShapesOscillator o(host);
    o.setFrequency(440.0f);
    o.setShape(0.3f);
    o.setRough(0.9f);
    return seconds([&] {
               for (int i = 0; i < kFrames; ++i)
                   sink += o.tick();
           }) /
           kFrames;
}

void BM_noisy_shapes_96k_against_44k(benchmark::State &state)
{
    double fast = 0, base = 0;
    float sink = 0;
    for (auto _ : state) {
        fast += perHostSample(96000.0f, sink);
        base += perHostSample(44100.0f, sink);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = fast / base;
    state.counters["ns_96k"] = fast / double(state.iterations()) * 1e9;
    state.counters["ns_44k"] = base / double(state.iterations()) * 1e9;
}
BENCHMARK(BM_noisy_shapes_96k_against_44k)->Unit(benchmark::kMicrosecond);

// A plain object's per-sample function: the exponential shaper's curve.
struct Shaper : orv::min::sample_operator<1, 1> {
    double k = -3.75, normaliser = 1.0 / (std::exp(-3.75) - 1.0);
    double operator()(double x) noexcept
    {
        double u = x < 1.0 ? x : 1.0;
        u = u > 0.0 ? u : 0.0;
        return (kelmara::dsp::fastExp2((k * 1.4426950408889634) * u) - 1.0) * normaliser;
    }
};

void BM_sample_loop_against_direct_calls(benchmark::State &state)
{
    std::vector<double> in(kFrames), out(kFrames);
    for (int i = 0; i < kFrames; ++i)
        in[static_cast<size_t>(i)] = 0.5 + 0.5 * std::sin(0.01 * i);
    double *ins[] = {in.data()}, *outs[] = {out.data()};
    Shaper s;
    double loop = 0, direct = 0;
    for (auto _ : state) {
        loop += seconds([&] { orv::min::sample_loop(s, ins, outs, 1, kFrames); });
        benchmark::DoNotOptimize(out.data());
        direct += seconds([&] {
            for (int i = 0; i < kFrames; ++i)
                outs[0][i] = s(ins[0][i]);
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ratio"] = loop / direct;
    state.counters["loop_ns_per_sample"] = loop / (double(state.iterations()) * kFrames) * 1e9;
}
BENCHMARK(BM_sample_loop_against_direct_calls)->Unit(benchmark::kMicrosecond);

} // namespace
