// The distortion blocks against plain loops doing their core arithmetic,
// timed in the same run: the ratio counters are the figures that matter.

#include "bench_timing.h"
#include "externals/devices/bitzel/blocks/devices/bitzel/bitzel.h"
#include "externals/devices/saturator/blocks/devices/saturator/saturator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using kelmara::dsp::Vec;
using V4f = Vec<float, 4>;

constexpr int blockLength = 4096;

using bench_timing::seconds;

// Takes the seconds summed over all iterations, so the ratio does not depend on how many were run.
// One iteration of 40.96 microseconds over 4096 samples gives 10 ns per sample.
void report(benchmark::State &state, double block, double plain)
{
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = block / plain;
    state.counters["block_ns_per_sample"] = block / samples * 1e9;
    state.counters["plain_ns_per_sample"] = plain / samples * 1e9;
}

// The saturator with oversampling against the four curve evaluations and
// the 24 all-pass sections (two stages, up and down, 2 + 2 sections per
// branch pair) it runs per frame.
void BM_saturator_oversampled(benchmark::State &state)
{
    using namespace kelmara::blocks::saturator;
    Saturator s(44100.0f);
    s.setDrive(6.0f);
    std::array<kelmara::dsp::Allpass<V4f>, 24> sections;
    const auto c = saturatorOversamplingFilterParameters().stages[0].coefficients;
    // Repeats the first four coefficients of stage 0 through all sections, section 5 getting c[1]:
    // the plain loop copies the amount of arithmetic, not the filter's response.
    for (std::size_t i = 0; i < sections.size(); ++i)
        sections[i].coefficient = V4f(static_cast<float>(c[i % 4]));
    std::vector<V4f> in(blockLength);
    // Only two lanes carry a signal, but each vector operation works on all four.
    for (int i = 0; i < blockLength; ++i)
        in[i] = V4f(std::sin(0.01f * i), std::cos(0.013f * i), 0.0f, 0.0f);
    double block = 0, plain = 0;
    V4f sink(0.0f);
    for (auto _ : state) {
        // Both sides are timed within the same iteration, so a change in machine speed tends to
        // hit them alike.
        block += seconds([&] {
            for (const V4f &x : in)
                sink += s.tick(x);
        });
        plain += seconds([&] {
            for (const V4f &x : in) {
                V4f v = x * V4f(2.0f);
                std::array<V4f, 4> q;
                // v runs on from one pass to the next, so the chain is sections 0 to 2, curve,
                // sections 3 to 5, curve, up to section 11.
                for (int k = 0; k < 4; ++k) {
                    for (int j = 0; j < 3; ++j)
                        v = sections[k * 3 + j].process(v);
                    q[k] = curvePolynomialSoftClip(v);
                }
                V4f y = q[0] + q[1] + q[2] + q[3];
                // Sections 12 to 23 do the way down, completing the 24.
                for (int j = 12; j < 24; ++j)
                    y = sections[j].process(y);
                sink += y;
            }
        });
    }
    benchmark::DoNotOptimize(sink);
    report(state, block, plain);
}
BENCHMARK(BM_saturator_oversampled);

// The band-limited bit reducer at 8 kHz against one horizontal sum per
// sample and, at each of its sampling instants, the 64-tap and 65-entry
// four-lane multiply-adds.
void BM_bitzel_band_limited_8k(benchmark::State &state)
{
    using namespace kelmara::blocks::bitzel;
    Bitzel b(44100.0f);
    b.setResamplingRate(8000.0f);
    b.setBitDepth(8);
    b.setResamplingQuality(ResamplingQuality::BandLimited);
    std::vector<Pair> in(blockLength);
    for (int i = 0; i < blockLength; ++i)
        in[i] = Pair(std::sin(0.01f * i), std::cos(0.013f * i));
    std::array<V4f, 128> history{};
    std::array<V4f, 64> taps{};
    std::array<V4f, 65> residual{}, accumulator{};
    for (int k = 0; k < 64; ++k)
        taps[k] = V4f(0.01f * k);
    for (int k = 0; k < 65; ++k)
        residual[k] = V4f(0.001f * k);
    double block = 0, plain = 0;
    float sink = 0;
    for (auto _ : state) {
        block += seconds([&] {
            for (const Pair &x : in)
                sink += b.tick(x).left;
        });
        plain += seconds([&] {
            // Phase and index restart with each iteration, while history and accumulator keep
            // their contents.
            float phase = 0;
            std::size_t index = 0;
            for (const Pair &x : in) {
                for (int channel = 0; channel < 2; ++channel) {
                    history[index % 64] = V4f(channel ? x.right : x.left);
                    // Tests the phase this sample will reach, before it is advanced below, so both
                    // channels see the same instant. The step is about 0.181: starting from 0, the
                    // phase is 0.907 at the sixth sample, the sum 1.088 passes 1, and 0.088 is
                    // carried on.
                    if (phase + 8000.0f / 44100.0f >= 1.0f) {
                        V4f sum(0.0f);
                        for (int k = 0; k < 64; ++k)
                            sum += taps[k] * history[k];
                        const V4f d = sum * V4f(0.5f);
                        // Starting at the current slot and wrapping at 65, this touches each slot
                        // of the ring once.
                        for (int k = 0; k < 65; ++k)
                            accumulator[(index + k) % 65] += residual[k] * d;
                    }
                    // Read after the residual is added, so an instant already shows in its own
                    // sample. The slot is then cleared to be empty when the ring comes round
                    // again.
                    const V4f a = accumulator[index % 65];
                    sink += (a[0] + a[1]) + (a[2] + a[3]);
                    accumulator[index % 65] = V4f(0.0f);
                }
                phase += 8000.0f / 44100.0f;
                // Subtracting 1 instead of resetting to 0 keeps the fraction, which holds the
                // average rate at 8 kHz.
                if (phase >= 1.0f)
                    phase -= 1.0f;
                ++index;
            }
        });
    }
    benchmark::DoNotOptimize(sink);
    report(state, block, plain);
}
BENCHMARK(BM_bitzel_band_limited_8k);

} // namespace
