// The noisy-shapes oscillator block: the morph and rough laws as written,
// its pitch by a double DFT at host rates below, at and above its internal
// rate, and what reset clears. Noise runs use the fixed seed.
#include "externals/devices/voice/blocks/devices/pland/noisy_shapes.h"
#include "externals/dsp/fixed_seed.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kelmara::blocks::pland::NoisyShapesOscillator;

// Raises the fixed-seed count for the lifetime of the object and lowers it again on every way out
// of the test, including a failed ASSERT. It is declared before the block is made, so that the
// block is built and played while the count is raised.
struct FixedSeed {
    FixedSeed() { ++kelmara::dsp::FixedSeedSingleton::getInstance(); }
    ~FixedSeed() { --kelmara::dsp::FixedSeedSingleton::getInstance(); }
};

// `shape` and `rough` are the 0 to 1 parameters. The block is returned after its setters and
// before any tick, so tests can look at the derived settings directly.
NoisyShapesOscillator make(float rate, float f, float shape, float rough)
{
    NoisyShapesOscillator o(rate);
    o.setFrequency(f);
    o.setShape(shape);
    o.setRough(rough);
    return o;
}

std::vector<double> play(NoisyShapesOscillator &o, size_t n)
{
    std::vector<double> y(n);
    for (double &v : y)
        v = o.tick();
    return y;
}

// The magnitude of the DFT at f Hz, over whole periods of f.
double level(const std::vector<double> &y, double f, double rate)
{
    // Cuts the length to whole periods of f, so that energy from other frequencies leaks less into
    // this one. At 906.4 Hz, 22050 samples at 44.1 kHz hold 453.2 periods; 453 of them take 22040
    // samples. `y` must hold at least one period, as the result is divided by n.
    const auto n = static_cast<size_t>(std::floor(static_cast<double>(y.size()) * f / rate) * rate / f);
    // The last n samples are used, which leaves the onset out when there is a remainder.
    const std::vector<double> part(y.end() - static_cast<long>(n), y.end());
    // The factor 2 / n makes a sine of amplitude A read as A.
    return std::abs(dsp_reference::dft(part, 2 * M_PI * f / rate)) * 2 / static_cast<double>(n);
}

TEST(NoisyShapes, shape_morphs_triangle_saw_square)
{
    // Below 0.5 the triangle (0) fades into the saw (1) with weights 1 - 2s and 2s. From 0.5 the
    // first table is the square (2) with weight 1.6 (s - 0.5): 0.75 gives 0.4, and 1 gives 0.8
    // with 0.2 of the saw left. The change of table happens at weight 0, so it makes no jump.
    const struct {
        float shape;
        std::size_t a, b;
        float wa, wb;
    } rows[] = {{0.0f, 0, 1, 1, 0}, {0.25f, 0, 1, 0.5f, 0.5f}, {0.5f, 2, 1, 0, 1},
                {0.75f, 2, 1, 0.4f, 0.6f}, {1.0f, 2, 1, 0.8f, 0.2f}};
    for (const auto &r : rows) {
        const auto o = make(44100, 440, r.shape, 0);
        EXPECT_EQ(o.oscillatorA.indexA, r.a) << r.shape;
        EXPECT_EQ(o.oscillatorA.indexB, r.b) << r.shape;
        EXPECT_NEAR(o.oscillatorA.weightA, r.wa, 1e-6) << r.shape;
        EXPECT_NEAR(o.oscillatorB.weightB, r.wb, 1e-6) << r.shape;
    }
}

TEST(NoisyShapes, rough_sets_detune_pull_noise_and_drive)
{
    // Noise is 0.1 + 0.9 * rough, so 0.75 gives 0.775. The phase pull is 1 at 0 and gone by 0.5,
    // and detune starts only above 0.5, reaching 0.5 Hz at 0.75 and 2 Hz at 1. Drive equals rough
    // at 400 and 440 Hz but is halved at 2250 Hz and zero at 5000 Hz.
    const struct {
        float rough, frequency, detune, sync, noise, drive;
    } rows[] = {{0, 440, 0, 1, 0.1f, 0},         {0.5f, 440, 0, 0, 0.55f, 0.5f},
                {0.75f, 440, 0.5f, 0, 0.775f, 0.75f}, {1, 400, 2, 0, 1, 1},
                {1, 2250, 2, 0, 1, 0.5f},        {1, 5000, 2, 0, 1, 0}};
    for (const auto &r : rows) {
        const auto o = make(44100, r.frequency, 0, r.rough);
        EXPECT_NEAR(o.detune, r.detune, 1e-6) << r.rough;
        EXPECT_NEAR(o.syncAmount, r.sync, 1e-6) << r.rough;
        EXPECT_NEAR(o.oscillatorA.noiseAmount, r.noise, 1e-6) << r.rough;
        EXPECT_NEAR(o.driveAmount, r.drive, 1e-5) << r.rough << " " << r.frequency;
        // The base frequency is limited so that adding the detune cannot pass 22050 Hz, half the
        // internal rate. For rough 1 at 400 Hz the increment is 402 / 44100.
        EXPECT_NEAR(o.oscillatorA.increment, std::min(22050 - r.detune, r.frequency) / 44100 + r.detune / 44100,
                    1e-7);
    }
}

TEST(NoisyShapes, sounds_at_its_frequency_at_every_host_rate)
{
    FixedSeed seed;
    for (float rate : {32000.0f, 44100.0f, 48000.0f, 96000.0f}) {
        auto o = make(rate, 440, 0, 0);
        // At 32 and 44.1 kHz the oscillator runs at the host's rate with the limiter off; above
        // that it runs at 44.1 kHz and the limiter brings the signal to the host rate.
        EXPECT_EQ(o.limiter.active, rate > 44100.0f);
        EXPECT_EQ(o.internalRate, std::min(rate, 44100.0f));
        const auto y = play(o, static_cast<size_t>(rate / 2));
        const double at = level(y, 440, rate);
        EXPECT_GT(at, 0.5) << rate;
        // The probes lie on both sides of the pitch and just beside its second harmonic, at 906.4
        // Hz, so a wrong rate conversion would show up as a shifted tone.
        for (double off : {400.0, 480.0, 880.0 * 1.03})
            EXPECT_LT(level(y, off, rate), 0.05 * at) << rate << " " << off;
        for (double v : y)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(NoisyShapes, frequency_zero_stays_finite_and_a_saw_has_its_harmonics)
{
    FixedSeed seed;
    auto still = make(48000, 0, 0, 0.2f);
    for (double v : play(still, 4800))
        ASSERT_TRUE(std::isfinite(v));
    auto saw = make(44100, 441, 0.5f, 0);
    const auto y = play(saw, 22050);
    // A saw has a second harmonic of half the fundamental, while triangles and squares have odd
    // harmonics only, so the level at 882 Hz tells them apart.
    EXPECT_GT(level(y, 882, 44100), 0.05 * level(y, 441, 44100));
}

TEST(NoisyShapes, reset_restarts_the_phases_but_keeps_the_limiter_and_noise)
{
    FixedSeed seed;
    // A host rate of 96 kHz keeps the limiter active, so it has a history that reset could wrongly
    // clear.
    auto o = make(96000, 440, 0.3f, 0.8f);
    play(o, 1000);
    // This is a copy taken before the reset, which the limiter's fields are compared with
    // afterwards.
    const auto history = o.limiter;
    const unsigned noise = o.oscillatorA.noise.y;
    o.reset();
    EXPECT_EQ(o.oscillatorA.phase, 0.0f);
    EXPECT_EQ(o.oscillatorB.phase, 0.0f);
    EXPECT_EQ(o.oscillatorA.s1, 0.0f);
    EXPECT_EQ(o.oscillatorB.s2, 0.0f);
    EXPECT_EQ(o.subPhase, 0.0f);
    EXPECT_EQ(o.waveshaper.previousInput, 0.0f);
    EXPECT_EQ(o.limiter.phase, history.phase);
    EXPECT_EQ(o.limiter.writeIndex, history.writeIndex);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(o.limiter.history[k], history.history[k]);
    EXPECT_EQ(o.oscillatorA.noise.y, noise);
}

TEST(NoisyShapes, the_shaper_takes_the_midpoint_sine_for_small_steps)
{
    kelmara::dsp::AdaaWaveshaper<float, 1, kelmara::dsp::adaa_shapes::FastApproxSinShapeProvider> s;
    // The result is not checked: this call only stores 1.0 as the previous input, which the next
    // two calls build on.
    s.tick(1.0f);
    // The step is only 0.00005, where a difference quotient would lose its digits to rounding, so
    // the sine of the midpoint 1.000025 is expected. The next step, almost 1 wide, takes the
    // quotient instead, about 0.9565.
    EXPECT_NEAR(s.tick(1.00005f), std::sin(1.000025), 1e-5);
    // Far apart: the difference quotient of 1 - cos.
    EXPECT_NEAR(s.tick(2.0f), (std::cos(1.00005) - std::cos(2.0)) / (2.0 - 1.00005), 1e-4);
}

} // namespace
