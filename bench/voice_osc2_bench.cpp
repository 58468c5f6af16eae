// The harmonic-FM oscillator per host sample at 96 kHz against 44.1 kHz in
// the same run: the sample-rate limiter keeps the generator at 44.1 kHz, so
// the ratio counter (target at most 0.8) is the figure that matters; the
// generator runs 0.459 times a host sample there, plus the interpolation.
// The other oscillators' real-time factors at 48 kHz are counters of their
// own.

#include "bench_timing.h"
#include "externals/devices/voice/blocks/devices/pland/basic_shapes.h"
#include "externals/devices/voice/blocks/devices/pland/chip.h"
#include "externals/devices/voice/blocks/devices/pland/crunzel.h"
#include "externals/devices/voice/blocks/devices/pland/dual_basic_shapes.h"
#include "externals/devices/voice/blocks/devices/pland/filtered_noise.h"
#include "externals/devices/voice/blocks/devices/pland/fold_fm.h"
#include "externals/devices/voice/blocks/devices/pland/harmonic_fm.h"

#include <benchmark/benchmark.h>

namespace {

using bench_timing::seconds;
using namespace kelmara::blocks::pland;

// Times oscillators in batches of 4800 samples, a tenth of a second at 48 kHz. One benchmark sets
// two harmonic-FM instances at different host rates against each other, and the others pass a
// configured block to realtime for a single factor. The harmonic helper supplies identical
// settings to every harmonic-FM case, so that those differ only in sample rate. Registration is
// gathered at the end, so a new benchmark needs a line there to run.
constexpr int blockLength = 4800;

// The rate is the only thing callers may vary; a setting changed here moves both sides of the
// ratio and the 48 kHz figure together.
HarmonicFmOscillator harmonic(float rate)
{
    HarmonicFmOscillator o(rate);
    o.setFrequency(220.0f);
    o.setAmount(0.6f);
    o.setRatio(0.55f);
    return o;
}

void BM_harmonic_fm_96k_against_44k1_per_host_sample(benchmark::State &state)
{
    // Two independent instances, both built before the clock starts. Each ticks the same number of
    // host samples, which is 50 ms of sound at 96 kHz but about 109 ms at 44.1 kHz, so the ratio
    // compares cost per sample and not per second of sound.
    HarmonicFmOscillator fast = harmonic(96000.0f), base = harmonic(44100.0f);
    double high = 0, low = 0;
    float sink = 0;
    for (auto _ : state) {
        high += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += fast.tick();
        });
        low += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += base.tick();
        });
    }
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    // If the 96 kHz loop takes 0.7 ms while the other takes 1 ms, the ratio is 0.7 and meets the
    // target.
    state.counters["ratio"] = high / low;
    state.counters["ns_per_sample_96k"] = high / samples * 1e9;
    state.counters["ns_per_sample_44k1"] = low / samples * 1e9;
}

// Samples per second over real time at 48 kHz.
template <typename Block> void realtime(benchmark::State &state, Block &block)
{
    // Only the tick loops are added up here, so the benchmark library's own loop overhead stays
    // out of the factor.
    double elapsed = 0;
    float sink = 0;
    for (auto _ : state)
        elapsed += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += block.tick();
        });
    benchmark::DoNotOptimize(sink);
    // The rate is fixed here and not read from the block, so each caller has to construct its
    // block at 48000 or the factor is wrong. Ten iterations are one second of sound; if they take
    // 0.05 s, the factor is 20.
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / 48000.0 / elapsed;
}

void BM_fold_fm(benchmark::State &state)
{
    // Here and in the benchmarks below, the setters run once before timing, so the factor is for
    // constant parameters and leaves out the cost of changing them.
    FoldFmOscillator o(48000.0f);
    o.setFrequency(220.0f);
    o.setModulation(0.6f);
    o.setShaping(0.5f);
    realtime(state, o);
}

void BM_harmonic_fm(benchmark::State &state)
{
    HarmonicFmOscillator o = harmonic(48000.0f);
    realtime(state, o);
}

void BM_chip(benchmark::State &state)
{
    ChipOscillator o(48000.0f);
    // This setter takes the frequency wrapped in its own type, unlike the plain floats used for
    // the other oscillators.
    o.setAnnotatedFrequency(AnnotatedFrequency{330.0f});
    o.setPulseWidth(0.4f);
    o.setModulationFrequency(0.7f);
    realtime(state, o);
}

void BM_dual_basic_shapes(benchmark::State &state)
{
    DualBasicShapesOscillator o(48000.0f);
    o.setFrequency(220.0f);
    o.setShape(0.4f);
    o.setDetune(0.1f);
    realtime(state, o);
}

void BM_basic_shapes(benchmark::State &state)
{
    BasicShapesOscillator o(48000.0f);
    o.setFrequency(220.0f);
    // Shape is 0.1 here and 0.4 in the dual version, so their two factors differ by settings as
    // well as by block.
    o.setShape(0.1f);
    o.setEffect(0.6f);
    realtime(state, o);
}

void BM_crunzel(benchmark::State &state)
{
    Crunzel o(48000.0f);
    o.setFrequency(440.0f);
    o.setDepth(0.5f);
    o.setMult(0.8f);
    realtime(state, o);
}

void BM_filtered_noise(benchmark::State &state)
{
    FilteredNoiseOscillator o(48000.0f);
    o.setFrequency(800.0f);
    o.setOffset(0.5f);
    o.setNarrow(0.6f);
    realtime(state, o);
}

// No unit is set, so times print in nanoseconds per iteration: 4800 ticks for the single
// oscillators and 9600 for this comparison. Per-sample costs are in its counters.
BENCHMARK(BM_harmonic_fm_96k_against_44k1_per_host_sample);
BENCHMARK(BM_fold_fm);
BENCHMARK(BM_harmonic_fm);
BENCHMARK(BM_chip);
BENCHMARK(BM_dual_basic_shapes);
BENCHMARK(BM_basic_shapes);
BENCHMARK(BM_crunzel);
BENCHMARK(BM_filtered_noise);

} // namespace
