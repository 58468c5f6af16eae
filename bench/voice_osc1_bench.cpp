// Real-time factors at 48 kHz of the tarp, plinkex, crackle, noise-loop,
// bubble and rain blocks (seconds of sound per second of work; counters,
// no threshold), and one same-run ratio: the crackle at density 0 (20
// bursts a second) against a plain loop doing per sample the same noise
// step and two trapezoidal filter steps. Its per-burst work must stay off
// the per-sample path: at or below 1.5.

#include "bench_timing.h"
#include "externals/devices/voice/blocks/devices/pland/bubble.h"
#include "externals/devices/voice/blocks/devices/pland/crackle.h"
#include "externals/devices/voice/blocks/devices/pland/noise_loop.h"
#include "externals/devices/voice/blocks/devices/pland/plinkex.h"
#include "externals/devices/voice/blocks/devices/pland/rain.h"
#include "externals/devices/voice/blocks/devices/pland/tarp.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/uniform_noise.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace kelmara::blocks::pland;
using bench_timing::seconds;

// Runs each block for one second of sound per iteration and reports how much faster than real time
// it went. The single-block benchmarks only choose settings and leave the timing to realTime. The
// crackle comparison has its own loop, because it must alternate two workloads and divide their
// times. Blocks are built once per benchmark run and keep their state between iterations, so only
// the first iteration includes their start from rest.
constexpr float kRate = 48000.0f;
constexpr int kFrames = 48000;

// Takes the block by reference, already configured, so construction and setters stay outside the
// timing. It needs only a tick() whose result can be added to a float.
template <typename Block> void realTime(benchmark::State &state, Block &b)
{
    float sink = 0;
    double total = 0;
    // The clock is read around the whole second of sound and not around each tick, which would
    // swamp the figure with timer cost.
    for (auto _ : state)
        total += seconds([&] {
            for (int i = 0; i < kFrames; ++i)
                sink += b.tick();
        });
    benchmark::DoNotOptimize(sink);
    // Ten iterations taking 0.5 s in total are 480,000 samples or 10 s of sound: a factor of 20,
    // and about 1042 ns per sample.
    state.counters["realtime_factor"] = double(state.iterations()) * kFrames / kRate / total;
    state.counters["ns_per_sample"] = total / (double(state.iterations()) * kFrames) * 1e9;
}

void BM_tarp(benchmark::State &state)
{
    TarpOscillator b(kRate);
    b.setFrequency(110), b.setTone(0.8f), b.setDecay(1);
    realTime(state, b);
}
BENCHMARK(BM_tarp)->Unit(benchmark::kMillisecond);

void BM_plinkex(benchmark::State &state)
{
    PlinkexOscillator b(kRate);
    b.setTriggerFrequency(200), b.setBasePitch(0.5f), b.setEnvelopeAmount(0.5f);
    realTime(state, b);
}
BENCHMARK(BM_plinkex)->Unit(benchmark::kMillisecond);

void BM_crackle(benchmark::State &state)
{
    Crackle b(kRate);
    // Density is 0.5 here but 0 in the comparison below, so the two crackle timings do not
    // describe the same load.
    b.setFrequency(2000), b.setDensity(0.5f), b.setIntensity(0.5f);
    realTime(state, b);
}
BENCHMARK(BM_crackle)->Unit(benchmark::kMillisecond);

void BM_noise_loop(benchmark::State &state)
{
    NoiseLoop b(kRate);
    b.setFrequency(220), b.setRate(0.5f), b.setFade(0.3f);
    realTime(state, b);
}
BENCHMARK(BM_noise_loop)->Unit(benchmark::kMillisecond);

void BM_bubble(benchmark::State &state)
{
    BubbleOscillator b(kRate);
    b.setFrequency(800), b.setMacro1(1), b.setRandomness(0.3f);
    realTime(state, b);
}
BENCHMARK(BM_bubble)->Unit(benchmark::kMillisecond);

void BM_rain(benchmark::State &state)
{
    RainOscillator b(kRate);
    b.setFrequency(600), b.setResonance(0.5f), b.setDensity(0.5f);
    realTime(state, b);
}
BENCHMARK(BM_rain)->Unit(benchmark::kMillisecond);

void BM_crackle_against_plain_loop(benchmark::State &state)
{
    Crackle c(kRate);
    c.setFrequency(2000), c.setDensity(0), c.setIntensity(0.5f);
    kelmara::dsp::UniformNoiseBase<unsigned int> noise;
    // Read after the setters, so the plain loop filters with the coefficients the block holds once
    // it is tuned. Taking them earlier could miss what setFrequency changes.
    const float g1 = c.bandpass.upperStage.coefficient, g2 = c.bandpass.lowerStage.coefficient;
    // Each filter step has its own pair of state variables; these and the envelope live outside
    // the loop and carry on from one iteration to the next.
    float a1 = 0, a2 = 0, b1 = 0, b2 = 0, envelope = 0.5f, sink = 0;
    double block = 0, plain = 0;
    for (auto _ : state) {
        block += seconds([&] {
            for (int i = 0; i < kFrames; ++i)
                sink += c.tick();
        });
        plain += seconds([&] {
            for (int i = 0; i < kFrames; ++i) {
                // Shrinks by a thousandth per sample: 0.5, then 0.4995, then about 0.4990.
                envelope += (0.0f - envelope) * 0.001f;
                const float x = kelmara::dsp::uniformBipolarStep(noise) * envelope;
                const float lp = kelmara::dsp::stateVariableTick(g1, 1.41442716f, a1, a2, x).lp;
                // The low-pass output of the first step feeds the second.
                const auto o = kelmara::dsp::stateVariableTick(g2, 2.85714293f, b1, b2, lp);
                // Input minus damping times band-pass minus low-pass is the second step's
                // high-pass output, so the damping here must equal the one passed to that step.
                // After the gain, 0.02 becomes 0.632 and passes, while 0.05 becomes 1.58 and is
                // clamped to 1.
                sink += std::clamp((lp - 2.85714293f * o.bp - o.lp) * 31.6f, -1.0f, 1.0f);
            }
        });
    }
    benchmark::DoNotOptimize(sink);
    // A ratio of 1.2 means the block costs a fifth more than the bare loop.
    state.counters["ratio"] = block / plain;
}
BENCHMARK(BM_crackle_against_plain_loop)->Unit(benchmark::kMillisecond);

} // namespace
