// The phaser-flanger block in phaser mode, at 4 and at 42 notches, against
// a plain scalar loop doing per sample, for two channels, the same work:
// the two LFO steps and the envelope step, the safe-bass tangent and
// one-pole, the power of two and the tangent of the centre, the coefficient
// forms, the two passes over the stages, the loop division, the warmth
// stage's low-pass, sine and DC blocker, and the mix. Both loops run in the
// same run, so the ratio counters are the figures that matter. The
// flanger's real-time factor at 48 kHz is a counter of its own.

#include "bench_timing.h"
#include "externals/dsp/blocks/phaser/phaser.h"
#include "externals/dsp/fast_math.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::phaser;
using Pair = kelmara::dsp::StereoPair<float>;
using bench_timing::seconds;
namespace dsp = kelmara::dsp;

constexpr int blockLength = 4800;
constexpr float rate = 48000.0f;

std::vector<Pair> music()
{
    std::vector<Pair> in(blockLength);
    for (int i = 0; i < blockLength; ++i)
        in[static_cast<std::size_t>(i)] = {0.5f * std::sin(0.031f * i) + 0.1f * std::sin(0.7f * i),
                                           0.4f * std::sin(0.017f * i + 1.0f)};
    return in;
}

// The same per-sample work written straight, channel by channel.
template <std::size_t N> struct PlainLoop {
    // The second channel's phases start half a cycle on, matching the 180 degree offset compare
    // gives the block. dc starts near what silence produces in the warmth stage, 0.25 * sin(0.157)
    // = 0.039, so there is no settling step at the start.
    std::array<std::array<float, N>, 2> s1{}, s2{};
    std::array<float, 2> phase{0.0f, 0.5f}, phase2{0.0f, 0.5f}, level{}, bass{}, w1{}, w2{}, dc{0.039f, 0.039f};
    float increment = 0.2f / rate, attack = dsp::onePoleCoefficient(0.006f, rate),
          release = dsp::onePoleCoefficient(0.2f, rate);
    float warmthG = dsp::prewarpedTangent(42455.484f / rate), dcG = 2.0f * dsp::prewarpedTangent(31.415928f / rate);

    // Triangle over one cycle: phase 0 gives 0, 0.25 gives 1, 0.5 gives 0 and 0.75 gives -1.
    static float tri(float p) noexcept { return 1.0f - std::fabs(2.0f - std::fabs(4.0f * p - 3.0f)); }
    // One subtraction is enough to stay within 0 to 1, because the increment is far below 1.
    static float wrap(float p) noexcept { return p >= 1.0f ? p - 1.0f : p; }

    Pair tick(const Pair &in) noexcept
    {
        const float x[2] = {in.left, in.right};
        float out[2];
        for (int c = 0; c < 2; ++c) {
            const float l1 = tri(phase[c]), l2 = tri(phase2[c]);
            phase[c] = wrap(phase[c] + increment);
            phase2[c] = wrap(phase2[c] + increment);
            const float a = std::fabs(x[c]);
            const float w = a > level[c] ? attack : release;
            level[c] = (1.0f - w) * level[c] + w * a;
            // The zero weights leave m equal to l1, but the terms stand for the block's modulation
            // mix. Here and below, strict floating-point rules keep 0.0f * x from being folded
            // away, since x could be infinite or NaN.
            const float m = 0.0f * level[c] + 1.0f * (l1 + 0.0f * l2);

            // With gb twice the tangent t, gb / (gb + 2) is t / (1 + t), the gain of a trapezoidal
            // one-pole. The low band skips the stages and is added back to the wet signal at the
            // end.
            const float gb = 2.0f * dsp::prewarpedTangent(6.2831855f * 100.0f / rate);
            const float v = (x[c] - bass[c]) * gb / (gb + 2.0f);
            const float low = bass[c] + v;
            bass[c] += 2.0f * v;
            const float high = x[c] - low;

            // m runs from -1 to 1, so the centre sweeps four octaves either way, from about 62.5
            // Hz to 16 kHz.
            const float f = dsp::fastExp2(4.0f * m) * 1000.0f;
            const float g = dsp::prewarpedTangent(6.2831855f * f / rate);
            const float k = 1.0f / std::max(0.5f, 0.01f), twoK = 2.0f * k;
            const float G = g / (1.0f + g * (g + k));
            // These write a stage's output as gd * input + g1 * s1 + g2 * s2, so the chain can be
            // evaluated without running it.
            const float gd = 1.0f - twoK * G, g1 = twoK * ((k + g) * G - 1.0f), g2 = twoK * G;
            float sum = 0.0f, gain = 1.0f;
            // Goes from the last stage to the first, so that gain holds the product of the stages
            // after j. For two stages the chain's output is gd * gd * input + gd * c0 + c1, where
            // c is a stage's state term. It must precede the second pass, which changes the
            // states.
            for (std::size_t j = N; j-- > 0;) {
                sum += gain * (g1 * s1[c][j] + g2 * s2[c][j]);
                gain *= gd;
            }
            // Solves the feedback loop for its own input without a sample of delay. The floor
            // keeps the divisor above zero. With the feedback at 0, e equals high.
            const float e = (high + 0.0f * sum) / std::max(1.0f - 0.0f * gain, 1e-6f);
            float u = e;
            for (std::size_t j = 0; j < N; ++j) {
                // hg and bg both need the old s1 and s2, so they are computed before either state
                // is updated.
                const float hg = (u - s2[c][j] - (g + k) * s1[c][j]) * G;
                const float bg = (g * (u - s2[c][j]) + s1[c][j]) * G;
                const float band = s1[c][j] + hg;
                s1[c][j] += 2.0f * hg;
                s2[c][j] += 2.0f * bg;
                u -= twoK * band;
            }
            // The equal mix cancels where the chain shifts phase by an odd multiple of pi. A stage
            // turns a full circle in all, so four stages pass pi, 3 pi, 5 pi and 7 pi: four
            // notches.
            const float y = 0.5f * (u + e);

            const float Gw = warmthG / (warmthG * (1.4142135f + warmthG) + 1.0f);
            const float hw = (y - w2[c] - (1.4142135f + warmthG) * w1[c]) * Gw;
            const float bw = (warmthG * (y - w2[c]) + w1[c]) * Gw;
            const float lp = w2[c] + bw;
            w1[c] += 2.0f * hw;
            w2[c] += 2.0f * bw;
            // The clamp keeps the sine's argument within a quarter cycle either way. The 0.1 bias
            // makes the curve asymmetric and adds an offset, which the DC blocker removes.
            const float z = std::clamp(4.0f * lp + 0.1f, -1.0f, 1.0f);
            const float q = 0.25f * dsp::sineApprox(1.5707964f * z);
            const float vd = (q - dc[c]) * dcG / (dcG + 2.0f);
            const float dcLow = dc[c] + vd;
            dc[c] += 2.0f * vd;
            const float wet = 0.0f * (q - dcLow) + 1.0f * y + low;
            out[c] = wet * 1.0f + x[c] * 0.0f;
        }
        return {out[0], out[1]};
    }
};

template <std::size_t N> void compare(benchmark::State &state)
{
    const std::vector<Pair> in = music();
    Phaser phaser(rate);
    phaser.setAllpassNumber(N);
    phaser.invertWetSignal(false);
    phaser.setModulationWaveform(kelmara::blocks::StereoLfoWaveform::triangle);
    phaser.setModulationFrequencies({0.2f, 0.2f});
    phaser.setModulationPhaseOffset(180.0f);
    PlainLoop<N> plain;
    double block = 0, reference = 0;
    Pair sink{};
    for (auto _ : state) {
        // The library's own time covers both loops, so they are clocked separately here. Both add
        // to sink, which keeps their results in use.
        block += seconds([&] {
            for (const Pair &x : in)
                sink += phaser.tick(x);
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

void BM_phaser_4_notches(benchmark::State &state) { compare<4>(state); }
void BM_phaser_42_notches(benchmark::State &state) { compare<42>(state); }

void BM_flanger(benchmark::State &state)
{
    Phaser flanger(rate);
    flanger.setMode(PhaserFlangerMode::flanger);
    flanger.invertWetSignal(false);
    flanger.setFlangerDelayTime(0.0025f);
    flanger.setFeedback(0.5f);
    const std::vector<Pair> in = music();
    double elapsed = 0;
    Pair sink{};
    for (auto _ : state)
        elapsed += seconds([&] {
            for (const Pair &x : in)
                sink += flanger.tick(x);
        });
    benchmark::DoNotOptimize(sink);
    // Seconds of audio over seconds spent: a block is 4800 / 48000 = 0.1 s, so 10 blocks in 0.01 s
    // give 100.
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / rate / elapsed;
}

BENCHMARK(BM_phaser_4_notches);
BENCHMARK(BM_phaser_42_notches);
BENCHMARK(BM_flanger);

} // namespace
