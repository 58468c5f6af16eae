// The STFT engine with a processor that passes the bins through two per
// sample, as the spectral time device's chain does when nothing acts.
#include "externals/dsp/spectral/stft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using kelmara::blocks::Stft;
using kelmara::blocks::StftPhase;
using kelmara::blocks::StftStrategy;
using kelmara::blocks::StftSynthesis;
using kelmara::blocks::StftTraits;
using kelmara::dsp::StereoPair;
using Pair = StereoPair<float>;

namespace {

// Copies bins while samples arrive, so a frame's output is complete only after enough ticks. With
// four overlaps a hop has N / 4 ticks, and two bins each cover the N / 2 bins below Nyquist: 128 *
// 2 = 256 for N = 512.
template <typename Traits> struct PassThrough {
    using Spectra = kelmara::blocks::StftSpectra<Traits>;
    PassThrough(const Spectra *in, Spectra *out, float) : input(in), output(out) {}
    void tick()
    {
        ++ticks;
        // The bound stops before the last bin, so Nyquist is never written to the output.
        for (int t = 0; t < 2 && bin + 1 < Traits::bins; ++t, ++bin)
            for (int c = 0; c < 2; ++c)
                (*output)[c][bin] = (*input)[c][bin];
    }
    void nextFrame()
    {
        // The tick total is stored before the next frame starts and is not cleared by reset, so
        // the entries count from construction.
        frameTicks.push_back(ticks);
        bin = 0;
    }
    void reset() { ++resets; }
    // The spectra are not owned here and have to outlive the processor.
    const Spectra *input;
    Spectra *output;
    std::size_t bin = 0;
    std::size_t ticks = 0;
    int resets = 0;
    std::vector<std::size_t> frameTicks;
};

template <std::size_t N, std::size_t O> using Engine = Stft<StftTraits<Pair, N, O, 0>, PassThrough<StftTraits<Pair, N, O, 0>>>;

template <std::size_t N, std::size_t O> std::unique_ptr<Engine<N, O>> makeEngine()
{
    return std::make_unique<Engine<N, O>>(StftStrategy{StftSynthesis::LeastSquaresOverlapAdd, StftPhase::ZeroPhase},
                                          kelmara::dsp::WindowPrototypes::makeHann(N, kelmara::dsp::Sampling::Periodic),
                                          48000.0f);
}

// The highest tone, 1.1 radians per sample, lies well below Nyquist at pi, so the missing last bin
// costs little accuracy once the start has passed.
std::vector<Pair> tones(std::size_t n)
{
    std::vector<Pair> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i);
        x[i] = {0.5f * std::sin(0.031f * t) + 0.25f * std::sin(0.4f * t), 0.3f * std::cos(0.011f * t) - 0.2f * std::sin(1.1f * t)};
    }
    return x;
}

template <std::size_t N, std::size_t O> void expectDelayedCopy()
{
    auto e = makeEngine<N, O>();
    // One hop of this delay is the time the processor takes to copy the bins; the frame length is
    // the rest.
    constexpr std::size_t latency = N + N / O;
    const auto x = tones(latency + 8 * N);
    float worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Pair y = e->tick(x[i]);
        // Before, only the missing Nyquist bin's spread over whole frames.
        if (i < latency) {
            ASSERT_NEAR(y.left, 0.0f, 1e-4f) << i;
            continue;
        }
        // Past the start's click, whose Nyquist part is missing.
        if (i >= latency + N)
            worst = std::max({worst, std::fabs(y.left - x[i - latency].left), std::fabs(y.right - x[i - latency].right)});
    }
    EXPECT_LT(worst, 2e-4f) << N << "/" << O;
}

} // namespace

TEST(Stft, passing_every_bin_through_gives_the_input_n_plus_h_later)
{
    expectDelayedCopy<512, 4>();
    expectDelayedCopy<1024, 4>();
    expectDelayedCopy<4096, 4>();
}

TEST(Stft, frames_come_every_hop_counted_from_construction)
{
    auto e = makeEngine<512, 4>();
    // The seven ticks after the fifth hop would reveal a frame that came too early.
    for (int i = 0; i < 128 * 5 + 7; ++i)
        e->tick({0.1f, 0.2f});
    EXPECT_EQ(e->processor.frameTicks, (std::vector<std::size_t>{128, 256, 384, 512, 640}));
}

TEST(Stft, the_nyquist_bin_never_reaches_the_output)
{
    auto e = makeEngine<512, 4>();
    for (int i = 0; i < 4000; ++i) {
        // Alternating signs put the input's energy at the Nyquist frequency, bin 256.
        const float s = i % 2 ? -1.0f : 1.0f;
        e->tick({s, s});
        ASSERT_EQ(e->outputSpectra[0][256], (kelmara::dsp::Complex<float>{})) << i;
        ASSERT_EQ(e->outputSpectra[1][256], (kelmara::dsp::Complex<float>{})) << i;
    }
    // The input bin has to be nonzero, or the zeros checked above would prove nothing.
    EXPECT_NE(e->inputSpectra[0][256].real, 0.0f);
}

TEST(Stft, reset_silences_two_hops_and_keeps_the_hop_count)
{
    auto e = makeEngine<512, 4>();
    const auto x = tones(3000);
    // 1000 is not a multiple of the hop: the last frame came at 896 and the next is due at 1024. A
    // reset that restarted the count would put it at 1128, which leaves 104 when divided by 128
    // and fails the last check.
    for (std::size_t i = 0; i < 1000; ++i)
        e->tick(x[i]);
    e->reset();
    EXPECT_EQ(e->processor.resets, 2); // at construction and now
    for (std::size_t i = 1000; i < 1256; ++i) {
        const Pair y = e->tick(x[i]);
        // Zero but for the transforms' rounding.
        ASSERT_NEAR(y.left, 0.0f, 1e-5f) << i;
        ASSERT_NEAR(y.right, 0.0f, 1e-5f) << i;
    }
    // Frames still fall on multiples of the hop from construction.
    for (const std::size_t t : e->processor.frameTicks)
        EXPECT_EQ(t % 128, 0u);
}
