// The shared DSP blocks against plain loops doing the same arithmetic, timed
// in the same run: the ratio counters are the figures that matter (wall
// times drift between machines and runs); the plate's real-time factor is
// reported without a threshold.

#include "bench_timing.h"
#include "externals/dsp/oversampling/fir_oversampler.h"
#include "externals/dsp/oversampling/iir_oversampler.h"
#include "externals/dsp/reverb/dattorro_reverb.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kelmara::dsp::AlignedVector;
using kelmara::dsp::StereoPair;
using kelmara::dsp::Vec;
using V2d = Vec<double, 2>;
using V4f = Vec<float, 4>;

constexpr int blockLength = 4096;

using bench_timing::seconds;

void report(benchmark::State &state, double block, double plain)
{
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = block / plain;
    state.counters["block_ns_per_sample"] = block / samples * 1e9;
    state.counters["plain_ns_per_sample"] = plain / samples * 1e9;
}

// The pedal design on stereo doubles, up then down per host sample, against
// the same 10 D pair multiply-adds over contiguous arrays: per direction the
// two general branches (2 D each) and the folded symmetric one (D), one
// accumulator per sum.
void BM_fir_oversampler_up_and_down(benchmark::State &state)
{
    const auto design = kelmara::dsp::FirOversamplingFilterParameters::designWithPassbandEdge(
        2 * std::numbers::pi * 18000 / 44100, 1e-6);
    kelmara::dsp::FirOversampler<V2d, 2> over(design);
    const std::size_t d = design.delay, n = 2 * d;
    const auto branches = design.makeLthBandPolyphaseCoeffs<V2d>(4);
    AlignedVector<V2d> input(blockLength + n), u(4 * (blockLength + n));
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = V2d(std::sin(0.01 * double(i)));
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = V2d(std::sin(0.0025 * double(i)));
    const V2d *b1 = branches[1].data(), *b2 = branches[2].data(), *b3 = branches[3].data();
    // Each phase of the four-times signal laid out contiguously, as the histories hold it.
    std::array<AlignedVector<V2d>, 4> phases;
    for (int p = 0; p < 4; ++p)
        for (std::size_t i = 0; i < blockLength + n; ++i)
            phases[p].push_back(u[4 * i + p]);

    double block = 0, plain = 0;
    V2d sink{};
    for (auto _ : state) {
        block += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                const auto up = over.tickUp<2>(input[i]);
                sink += over.tickDown<2>(up);
            }
        });
        plain += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                const V2d *x = input.data() + i;
                V2d s1{}, s2{}, s3{};
                for (std::size_t j = 0; j < n; ++j)
                    s1 += b1[j] * x[j];
                for (std::size_t t = 0; t < d; ++t)
                    s2 += b2[d + t] * (x[d + t] + x[d - 1 - t]);
                for (std::size_t j = 0; j < n; ++j)
                    s3 += b3[j] * x[j];
                V2d a{}, b{}, c{};
                const V2d *h1 = phases[1].data() + i, *h2 = phases[2].data() + i, *h3 = phases[3].data() + i;
                for (std::size_t t = 0; t < d; ++t)
                    a += b2[d + t] * (h2[d + t] + h2[d - 1 - t]);
                for (std::size_t j = 0; j < n; ++j)
                    b += b1[j] * h3[j];
                for (std::size_t j = 0; j < n; ++j)
                    c += b3[j] * h1[j];
                sink += s1 + s2 + s3 + (phases[0][i + d] + a + b + c) * V2d(0.25);
            }
        });
        benchmark::DoNotOptimize(sink);
    }
    report(state, block, plain);
}
BENCHMARK(BM_fir_oversampler_up_and_down)->Unit(benchmark::kMicrosecond);

// Four lanes up and down through both stages, against the same 42
// first-order sections chained in the same order over plain arrays, with
// the same averages and held samples.
void BM_iir_oversampler_up_and_down(benchmark::State &state)
{
    kelmara::dsp::IirOversampler<V4f, 2> over;
    const auto design = kelmara::dsp::IirOversamplingFilterParameters<2>::defaultParameters();
    // Per chain in the oversampler's order: up 0A 0B 1A 1B 1A 1B, down 1A 1B 1A 1B 0A 0B.
    std::array<V4f, 42> coefficient, section{};
    std::array<V4f, 3> held{};
    const int firsts[] = {0, 2, 4, 6}, secondChain[] = {1, 3, 5};
    for (int chain = 0, k = 0; chain < 12; ++chain) {
        if (chain % 2 == 0)
            for (const int c : firsts)
                coefficient[k++] = V4f(float(design.stages[0].coefficients[c]));
        else
            for (const int c : secondChain)
                coefficient[k++] = V4f(float(design.stages[0].coefficients[c]));
    }
    std::vector<V4f> input(blockLength);
    for (int i = 0; i < blockLength; ++i)
        input[i] = V4f(std::sin(0.01f * float(i)), std::cos(0.01f * float(i)), 0.5f, -0.5f);

    double block = 0, plain = 0;
    V4f sink{};
    for (auto _ : state) {
        block += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += over.tickDown<2>(over.tickUp<2>(input[i]));
        });
        plain += seconds([&] {
            // Sections k0 to k1 - 1 in a row.
            const auto run = [&](V4f x, int k0, int k1) {
                for (int k = k0; k < k1; ++k) {
                    const V4f y = coefficient[k] * x + section[k];
                    section[k] = x - coefficient[k] * y;
                    x = y;
                }
                return x;
            };
            for (int i = 0; i < blockLength; ++i) {
                const V4f a = run(input[i], 0, 4), b = run(input[i], 4, 7);
                const V4f y0 = run(a, 7, 11), y1 = run(a, 11, 14), y2 = run(b, 14, 18), y3 = run(b, 18, 21);
                const V4f u = (run(y0, 21, 25) + held[0]) * V4f(0.5f);
                held[0] = run(y1, 25, 28);
                const V4f v = (run(y2, 28, 32) + held[1]) * V4f(0.5f);
                held[1] = run(y3, 32, 35);
                sink += (run(u, 35, 39) + held[2]) * V4f(0.5f);
                held[2] = run(v, 39, 42);
            }
        });
        benchmark::DoNotOptimize(sink);
    }
    report(state, block, plain);
}
BENCHMARK(BM_iir_oversampler_up_and_down)->Unit(benchmark::kMicrosecond);

// Two plates in the lanes of a stereo pair at 48 kHz: seconds of audio per
// second of processing.
void BM_plate_reverb_realtime_factor(benchmark::State &state)
{
    kelmara::blocks::DattorroReverb<StereoPair<float>> plate(48000.f);
    std::vector<StereoPair<float>> input(blockLength);
    for (int i = 0; i < blockLength; ++i)
        input[i] = {std::sin(0.03f * float(i)), std::cos(0.02f * float(i))};
    double elapsed = 0;
    StereoPair<float> sink{};
    for (auto _ : state) {
        elapsed += seconds([&] {
            for (const auto &x : input) {
                const auto out = plate.tick(x);
                sink += out.left + out.right;
            }
        });
        benchmark::DoNotOptimize(sink);
    }
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / 48000.0 / elapsed;
}
BENCHMARK(BM_plate_reverb_realtime_factor)->Unit(benchmark::kMicrosecond);

} // namespace
