// The multi-stage distortion block per sample: its heaviest set-up, and its
// lightest against a plain loop doing the same core arithmetic in the same
// run (the ratio counter is the figure that matters).

#include "bench_timing.h"
#include "externals/devices/grull/blocks/devices/grull/grull.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using kelmara::blocks::grull::Grull;
using kelmara::blocks::grull::Vec4;
using namespace kelmara::blocks::grull;

// Samples per benchmark iteration; the per-sample counters divide by it, so the input must have
// exactly this length.
constexpr int blockLength = 4096;

// Two lanes carry tones of amplitude 0.5 at slightly different rates, about 76 and 99 Hz at 48
// kHz, and the other two stay at zero. The signal is the same on each call.
std::vector<Vec4> input()
{
    std::vector<Vec4> in(blockLength);
    for (int i = 0; i < blockLength; ++i)
        in[static_cast<std::size_t>(i)] = Vec4(0.5f * std::sin(0.01f * i), 0.5f * std::cos(0.013f * i), 0.0f, 0.0f);
    return in;
}

// Multiband, three tube stages, the compressor, four modulated targets.
void BM_grull_multiband_tube(benchmark::State &state)
{
    // Built and configured once, ahead of the loop, so none of the set-up is timed.
    auto g = std::make_unique<Grull>(48000.0f);
    g->setRouting(Routing::Multiband);
    g->setCompressorAmount(0.5f);
    for (int i = 0; i < 3; ++i) {
        g->setShaperType(ShaperType::TubePreamp, i);
        g->setShaperAmount(0.7f, i);
        g->setShaperTrim(1.0f, i);
        g->setFilterFrequency(8000.0f, i);
        g->setFilterResonance(0.2f, i);
        g->setFilterPeakGain(1.0f, i);
    }
    g->setDryWet(1.0f);
    g->setOutputGain(1.0f);
    g->setInputGain(1.0f);
    g->setModulationAmount(7, ModulationSources::Lfo1, 0.3f);
    g->setModulationAmount(4, ModulationSources::Envelope, 0.5f);
    g->setModulationAmount(21, ModulationSources::Lfo2, -0.2f);
    g->setModulationAmount(34, ModulationSources::Noise, 0.1f);
    const auto in = input();
    Vec4 sink(0.0f);
    double elapsed = 0;
    // The clock is read around a whole block rather than each sample, which spreads its own cost
    // over 4096 ticks.
    for (auto _ : state)
        elapsed += bench_timing::seconds([&] {
            for (const Vec4 &x : in)
                sink += g->tickInternal(x);
        });
    benchmark::DoNotOptimize(sink);
    // Two iterations taking 0.8192 ms together give 0.0008192 / 8192 * 1e9 = 100 ns.
    state.counters["ns_per_sample"] = elapsed / (double(state.iterations()) * blockLength) * 1e9;
}
BENCHMARK(BM_grull_multiband_tube);

// Single, hard clip, against five state-variable sections, the clamp and
// the compressor's logarithm and power of two on four lanes.
void BM_grull_single_hard_clip(benchmark::State &state)
{
    auto g = std::make_unique<Grull>(48000.0f);
    g->setShaperType(ShaperType::HardClip, 0);
    g->setShaperAmount(0.5f, 0);
    g->setShaperTrim(1.0f, 0);
    g->setFilterFrequency(8000.0f, 0);
    g->setFilterResonance(0.1f, 0);
    g->setFilterPeakGain(1.0f, 0);
    g->setDryWet(1.0f);
    g->setOutputGain(1.0f);
    g->setInputGain(1.0f);
    const auto in = input();
    // Filter memory, one pair per section, kept outside the loop so that it carries over from
    // sample to sample and block to block.
    std::array<Vec4, 5> s1{}, s2{};
    const Vec4 coefficient(0.5f), damping(1.4142135f);
    Vec4 reduction(0.0f), sink(0.0f);
    double block = 0, plain = 0;
    for (auto _ : state) {
        // Block and plain loop take turns within an iteration on the same input, so a change in
        // machine speed touches both sides of the ratio.
        block += bench_timing::seconds([&] {
            for (const Vec4 &x : in)
                sink += g->tickInternal(x);
        });
        plain += bench_timing::seconds([&] {
            for (const Vec4 &x : in) {
                Vec4 v = x;
                // Each section filters the low-pass output of the one before, so the five have to
                // run in sequence.
                for (std::size_t k = 0; k < 5; ++k)
                    v = kelmara::dsp::stateVariableTick(coefficient, damping, s1[k], s2[k], v).lp;
                // Anything beyond 0.25 in size is flattened: 0.5 becomes 2 and is clamped to 1.
                v = clampLanes(v * 4.0f, -1.0f, 1.0f);
                // Level in decibels, 6.0206 to a doubling: 0.5 gives about -6. The floor keeps the
                // two silent lanes from taking the logarithm of zero and holds them near -120.
                const Vec4 level = kelmara::dsp::fastLog2(kelmara::dsp::max(kelmara::dsp::abs(v), Vec4(1e-6f))) * 6.0206f;
                reduction = reduction * 0.99f + level * 0.01f;
                // 0.1660964 is 1 / 6.0206, turning decibels back into a power of two: -6.0206
                // becomes 2^-1, a gain of 0.5.
                sink += v * kelmara::dsp::fastExp2(reduction * 0.1660964f);
            }
        });
    }
    // Both loops add into this one sum, so keeping it alive keeps the work of both.
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    // Above 1 the block is slower than the plain loop; the iteration count cancels out.
    state.counters["ratio"] = block / plain;
    state.counters["block_ns_per_sample"] = block / samples * 1e9;
    state.counters["plain_ns_per_sample"] = plain / samples * 1e9;
}
BENCHMARK(BM_grull_single_hard_clip);

} // namespace
