// Two same-run ratios of the voice oscillators. The Shepard tone's tick
// against a plain loop of its eight parabolic sines and phase updates on
// two four-lane vectors: its window, rotation and glide work per sample
// must keep the ratio at or below 1.5. And the FM bass block per host
// sample at 96 kHz against 44.1 kHz: behind the sample-rate limiter its
// operators run 0.459 times a host sample at 96 kHz plus one
// interpolation, so the ratio should stay at or below 0.8 (about 1
// without the limiter).

#include "bench_timing.h"
#include "externals/devices/voice/blocks/devices/pland/fm_bass.h"
#include "externals/devices/voice/blocks/devices/pland/shepard.h"
#include "externals/dsp/fast_math.h"

#include <benchmark/benchmark.h>

namespace {

using bench_timing::seconds;
using Lanes = kelmara::dsp::Vec<float, 4>;

constexpr int kFrames = 4800;

void BM_shepard_against_eight_parabolic_sines(benchmark::State &state)
{
    kelmara::blocks::pland::ShepardsPiOscillator o(48000.0f);
    o.setFrequency(440.0f);
    o.setRate(0.9f);
    o.setWidth(0.5f);
    Lanes phase[2] = {Lanes(0.0f), Lanes(0.1f)};
    const Lanes inc[2] = {Lanes(0.001f, 0.002f, 0.004f, 0.008f), Lanes(0.016f, 0.032f, 0.064f, 0.128f)};
    double shepard = 0, plain = 0;
    float sink = 0;
    for (auto _ : state) {
        shepard += seconds([&] {
            for (int i = 0; i < kFrames; ++i)
                sink += o.tick();
        });
        plain += seconds([&] {
            for (int i = 0; i < kFrames; ++i) {
                Lanes sum(0.0f);
                for (int j = 0; j < 2; ++j) {
                    sum += kelmara::dsp::parabolicSine(phase[j]);
                    const Lanes next = phase[j] + inc[j];
                    phase[j] = kelmara::dsp::select<float, 4>(next >= Lanes(1.0f), next - Lanes(1.0f), next);
                }
                sink += sum[0] + sum[1] + sum[2] + sum[3];
            }
        });
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ratio"] = shepard / plain;
    state.counters["ns_shepard"] = shepard / double(state.iterations()) / kFrames * 1e9;
    state.counters["ns_plain"] = plain / double(state.iterations()) / kFrames * 1e9;
}
BENCHMARK(BM_shepard_against_eight_parabolic_sines)->Unit(benchmark::kMicrosecond);

double fmBassPerHostSample(float host, float &sink)
{
    kelmara::blocks::pland::FmBassOscillator o(host);
    o.setFrequency(110.0f);
    o.setIndex(0.6f);
    o.setFeedback(0.5f);
    return seconds([&] {
               for (int i = 0; i < kFrames; ++i)
                   sink += o.tick();
           }) /
           kFrames;
}

void BM_fm_bass_96k_against_44k(benchmark::State &state)
{
    double fast = 0, base = 0;
    float sink = 0;
    for (auto _ : state) {
        fast += fmBassPerHostSample(96000.0f, sink);
        base += fmBassPerHostSample(44100.0f, sink);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = fast / base;
    state.counters["ns_96k"] = fast / double(state.iterations()) * 1e9;
    state.counters["ns_44k"] = base / double(state.iterations()) * 1e9;
}
BENCHMARK(BM_fm_bass_96k_against_44k)->Unit(benchmark::kMicrosecond);

} // namespace
