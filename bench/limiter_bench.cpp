// The limiter block, settled on a -20 dB sine in its standard, left/right,
// linked routine, against a plain loop over contiguous arrays doing per
// sample the same work (detection, ring store, held-peak compare, target
// division, release step, two compensated moving averages, delay store and
// load, gain, clip); the true-peak routine against that loop plus the
// oversampler's up-sampling. Both loops run in the same run, so the ratio
// counters are the figures that matter. The utility block's real-time
// factor at 48 kHz is a counter of its own.

#include "bench_timing.h"
#include "externals/dsp/blocks/limiter/limiter.h"
#include "externals/dsp/blocks/utility/utility.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::limiter;
using bench_timing::seconds;

constexpr int blockLength = 4800;
constexpr float rate = 48000.0f;

// 480 Hz, exactly 100 samples a period: each period's peak meets the held
// one again, as a settled signal's does.
std::vector<Pair> quietSine()
{
    std::vector<Pair> in(blockLength);
    for (int i = 0; i < blockLength; ++i) {
        const float x = 0.1f * std::sin(2.0f * 3.14159265f * float(i % 100) / 100.0f);
        in[static_cast<std::size_t>(i)] = {x, -0.8f * x};
    }
    return in;
}

// The same per-sample work as the linked stage and the hard clip, written
// straight, with the true-peak up-sampling when TruePeak is set.
template <bool TruePeak> struct PlainLoop {
    static constexpr std::size_t L = 128, W = 128, N = 65, lineFrames = 519;
    std::array<float, 513> ring{};
    std::array<std::array<float, 257>, 2> average{};
    std::array<float, 2> sum{1.0f, 1.0f}, compensation{0.0f, 0.0f};
    std::array<Pair, lineFrames> line{};
    kelmara::dsp::FirOversampler<Pair, 2> oversampler{kelmara::dsp::FirOversamplingFilterParameters::designWithDelay(6, 0.001)};
    float held = 0.0f, envelope = 1.0f, threshold = 1.0f, ceiling = 1.0f;
    float fast = detail::stageCoefficient(0.005f, rate), slow = detail::stageCoefficient(0.25f, rate);
    std::size_t age = 0, r = 0, a = 0, position = 0, delay = TruePeak ? L + 6 : L;

    PlainLoop()
    {
        for (auto &ring2 : average)
            ring2.fill(1.0f / N);
    }

    Pair tick(const Pair &x) noexcept
    {
        float d;
        if constexpr (TruePeak) {
            const auto q = oversampler.tickUp<2>(x);
            d = 0.0f;
            for (const Pair &p : q)
                d = std::max({d, std::fabs(p.left), std::fabs(p.right)});
        } else {
            d = std::max(std::fabs(x.left), std::fabs(x.right));
        }
        ring[r] = d;
        r = r + 1 == W ? 0 : r + 1;
        if (d >= held) {
            held = d;
            age = 1;
        } else {
            ++age;
        }
        const float g = threshold / std::max(held, threshold);
        const float t = std::clamp((envelope - 0.85f) / 0.07f, 0.0f, 1.0f);
        envelope = std::min(envelope + (1.0f - envelope) * (fast * (1.0f - t) + slow * t), g);
        float v = envelope;
        for (int k = 0; k < 2; ++k) {
            const float in = v * (1.0f / N);
            const float dd = in - average[k][a] - compensation[k];
            const float next = sum[k] + dd;
            compensation[k] = (next - sum[k]) - dd;
            sum[k] = next;
            average[k][a] = in;
            v = next;
        }
        a = a + 1 == N ? 0 : a + 1;
        position = (position == 0 ? lineFrames : position) - 1;
        line[position] = x;
        std::size_t read = position + delay;
        if (read >= lineFrames)
            read -= lineFrames;
        return {std::clamp(line[read].left * v, -ceiling, ceiling), std::clamp(line[read].right * v, -ceiling, ceiling)};
    }
};

template <bool TruePeak> void compare(benchmark::State &state)
{
    const std::vector<Pair> in = quietSine();
    Limiter limiter(rate);
    limiter.setCeiling(1.0f);
    if constexpr (TruePeak)
        limiter.setMode(LimiterMode::truePeak);
    PlainLoop<TruePeak> plain;
    // Settled: a second of the signal first.
    for (int k = 0; k < 10; ++k)
        for (const Pair &x : in) {
            limiter.tick(x);
            plain.tick(x);
        }
    double block = 0, reference = 0;
    Pair sink{};
    for (auto _ : state) {
        block += seconds([&] {
            for (const Pair &x : in)
                sink += limiter.tick(x);
        });
        reference += seconds([&] {
            for (const Pair &x : in)
                sink += plain.tick(x);
        });
    }
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = block / reference;
    state.counters["block_ns_per_sample"] = block / samples * 1e9;
    state.counters["plain_ns_per_sample"] = reference / samples * 1e9;
}

void BM_limiter_standard_linked(benchmark::State &state) { compare<false>(state); }
void BM_limiter_true_peak_linked(benchmark::State &state) { compare<true>(state); }

void BM_utility_bass_mono_dc_block(benchmark::State &state)
{
    kelmara::blocks::utility::Utility u(rate);
    u.setBassMono(true);
    u.setDcFilter(true);
    u.setBalance(0.3f, 0);
    const std::vector<Pair> in = quietSine();
    double elapsed = 0;
    Pair sink{};
    for (auto _ : state)
        elapsed += seconds([&] {
            for (const Pair &x : in)
                sink += u.tick(x);
        });
    benchmark::DoNotOptimize(sink);
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / rate / elapsed;
}

BENCHMARK(BM_limiter_standard_linked);
BENCHMARK(BM_limiter_true_peak_linked);
BENCHMARK(BM_utility_bass_mono_dc_block);

} // namespace
