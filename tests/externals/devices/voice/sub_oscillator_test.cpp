// The sub-oscillator block: its two pitches by a double DFT, the tone and
// level glides, the soft clip's ceiling, the frequency limit and reset.
#include "externals/devices/voice/blocks/devices/pland/sub_oscillator.h"
#include "tests/externals/devices/voice/voice_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kelmara::blocks::pland::SubOscillator;

SubOscillator make(float rate, float f, float tone, float aux)
{
    SubOscillator o(rate);
    o.setFrequency(f);
    o.setTone(tone);
    o.setAux(aux);
    return o;
}

// The block is advanced by n samples, so successive calls continue the same sound.
std::vector<double> run(SubOscillator &o, std::size_t n)
{
    std::vector<double> y(n);
    for (double &v : y)
        v = o.tick();
    return y;
}

// Aux 1 gives the lower sine a level of 2, twice that of the one at half the frequency. One second
// of samples puts every tested frequency on whole periods, so neither sine leaks into the others.
TEST(SubOscillator, sounds_half_and_a_quarter_of_the_frequency)
{
    for (const float rate : {32000.0f, 44100.0f, 48000.0f, 96000.0f}) {
        SubOscillator o = make(rate, 440.0f, 0.0f, 1.0f);
        // The longest glide here is 479 samples, at 96 kHz.
        run(o, 2000); // past the level's glide
        const std::vector<double> y = run(o, static_cast<std::size_t>(rate));
        EXPECT_NEAR(voice_reference::amplitudeAt(y, 220, rate), 1.0, 2e-3) << rate;
        EXPECT_NEAR(voice_reference::amplitudeAt(y, 110, rate), 2.0, 4e-3) << rate;
        for (const double other : {55.0, 330.0, 440.0})
            EXPECT_LT(voice_reference::amplitudeAt(y, other, rate), 2e-3) << rate << " " << other;
    }
}

// A 5 Hz high-pass would turn a 220 Hz sine by about 5 / 220 = 0.023 radians, far beyond the
// tolerance of 2e-4, so at tone 0 the sine has to reach the output without the filter.
TEST(SubOscillator, tone_0_and_aux_0_are_a_pure_sine_of_amplitude_1)
{
    SubOscillator o = make(44100.0f, 440.0f, 0.0f, 0.0f);
    for (int n = 0; n < 44100; ++n) {
        const double want = std::sin(2 * std::numbers::pi * 220.0 * n / 44100.0);
        ASSERT_NEAR(o.tick(), want, 2e-4) << n;
    }
}

TEST(SubOscillator, glides_take_the_ramp_length_less_one)
{
    const struct {
        float rate;
        std::uint64_t steps;
    } rows[] = {{44100.0f, 219}, {48000.0f, 239}, {96000.0f, 479}};
    for (const auto &r : rows) {
        SubOscillator o = make(r.rate, 440.0f, 0.0f, 0.0f);
        o.setTone(1.0f);
        o.setAux(0.5f);
        EXPECT_EQ(o.toneRamp.remaining, r.steps);
        EXPECT_EQ(o.auxRamp.remaining, r.steps);
        EXPECT_FLOAT_EQ(o.toneRamp.target, 1.0f / 3.0f);
        // The level law is 2 * aux^2.5, about 0.354 for 0.5.
        EXPECT_NEAR(o.auxRamp.target, 2 * std::pow(0.5, 2.5), 2e-4);
        for (std::uint64_t n = 0; n < r.steps; ++n)
            o.tick();
        // The glide has to land on its target exactly after this many steps, not merely come
        // close.
        EXPECT_EQ(o.toneRamp.current, o.toneRamp.target);
        // The drive and mix are read one tick after the glide ends, when they have been worked out
        // from its final value of 1/3: 1 + 64 / 9.
        o.tick();
        EXPECT_NEAR(o.shaped.drive, 1 + 64.0 / 9.0, 1e-4) << "about 8.1";
        EXPECT_EQ(o.shaped.mix, 1.0f);
    }
    // Below 1e-6 the level is that of 1e-6; 1 gives 2.
    SubOscillator o = make(44100.0f, 440.0f, 0.0f, 0.0f);
    const float floor = o.auxRamp.target;
    o.setAux(0.000001f);
    EXPECT_EQ(o.auxRamp.target, floor);
    EXPECT_LT(floor, 1e-13f);
    o.setAux(1.0f);
    EXPECT_NEAR(o.auxRamp.target, 2.0f, 1e-4);
}

TEST(SubOscillator, tone_1_clips_at_the_ceiling_before_the_high_pass)
{
    SubOscillator o = make(44100.0f, 200.0f, 1.0f, 0.0f);
    float highest = 0.0f;
    double sum = 0;
    for (int n = 0; n < 44100; ++n) {
        const float y = o.tick();
        // The high-pass's stored input is the clipped signal itself, so the ceiling can be seen
        // here before the filter shifts it. The two bounds below show that the peak reaches the
        // ceiling and does not pass it.
        highest = std::max(highest, std::fabs(o.shaped.previousInput));
        // The first half second lets the tone glide and the high-pass settle. The second holds 50
        // whole periods of the 100 Hz sine, so whatever is left in the sum is offset.
        if (n >= 22050)
            sum += y;
    }
    EXPECT_LE(highest, 0.92166853f);
    EXPECT_GT(highest, 0.9216f);
    EXPECT_NEAR(sum / 22050, 0.0, 0.01) << "the high-pass takes out the offset";
}

// Prewarping puts the corner at 5 Hz whatever the rate. At 44100 k is about 0.000712, which gives
// an input gain of 0.99964 and a feedback coefficient of -0.99929. The constructor alone sets
// these, as no setter is called.
TEST(SubOscillator, the_dc_blocker_is_a_prewarped_5_hz_high_pass)
{
    for (const float rate : {32000.0f, 44100.0f, 96000.0f}) {
        const SubOscillator o(rate);
        const double k = 2 * std::tan(std::numbers::pi * 5.0 / rate);
        EXPECT_NEAR(o.shaped.inputGain, 2 / (2 + k), 1e-6) << rate;
        EXPECT_NEAR(o.shaped.feedbackCoefficient, (k - 2) / (k + 2), 1e-6) << rate;
        EXPECT_EQ(o.rampLength, static_cast<std::uint64_t>(0.005f * rate));
    }
}

TEST(SubOscillator, frequencies_at_the_rate_are_held_a_hertz_below_it)
{
    // The limit is the rate and not half of it, because the sines sound at a half and a quarter of
    // the setting: 15999 gives 7999.5 Hz, just below half of 16000.
    SubOscillator a = make(16000.0f, 20000.0f, 0.0f, 0.5f), b = make(16000.0f, 15999.0f, 0.0f, 0.5f);
    EXPECT_EQ(a.shaped.coefficient, b.shaped.coefficient);
    EXPECT_EQ(a.auxCoefficient, b.auxCoefficient);
    EXPECT_LE(std::fabs(a.shaped.coefficient), 2.0f);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(a.tick(), b.tick());
}

// Each sine is kept as a sine and cosine pair that is turned every sample. A radius away from 1
// would be heard as a change of level, so it is checked straight after every change of frequency.
TEST(SubOscillator, a_new_frequency_keeps_both_rotations_on_the_unit_circle)
{
    SubOscillator o = make(44100.0f, 440.0f, 0.0f, 1.0f);
    for (int k = 0; k < 50; ++k) {
        for (int n = 0; n < 997; ++n)
            o.tick();
        o.setFrequency(100.0f + 37.0f * static_cast<float>(k));
        EXPECT_NEAR(std::hypot(o.auxCosine, o.auxSine), 1.0, 1e-6);
        EXPECT_NEAR(std::hypot(o.shaped.cosine, o.shaped.sine), 1.0, 1e-6);
    }
}

TEST(SubOscillator, reset_starts_both_sines_at_0_and_ends_the_glides)
{
    SubOscillator o = make(44100.0f, 440.0f, 0.0f, 0.7f);
    for (int n = 0; n < 100; ++n)
        o.tick();
    // One tick into a new glide leaves the tone short of its target, so reset has a glide to end.
    o.setTone(0.6f);
    o.tick();
    const float dcIn = o.shaped.previousInput, dcOut = o.shaped.previousOutput;
    o.reset();
    EXPECT_EQ(o.shaped.sine, 0.0f);
    EXPECT_EQ(o.shaped.cosine, 1.0f);
    EXPECT_EQ(o.auxSine, 0.0f);
    EXPECT_EQ(o.auxCosine, 1.0f);
    EXPECT_EQ(o.toneRamp.current, o.toneRamp.target);
    EXPECT_EQ(o.auxRamp.remaining, 0u);
    // Reset keeps the high-pass's memory, so the exact 0 below is checked on a block at tone 0,
    // whose sine does not go through that filter.
    EXPECT_EQ(o.shaped.previousInput, dcIn);
    EXPECT_EQ(o.shaped.previousOutput, dcOut);
    // With tone 0 the first sample is exactly 0.
    SubOscillator plain = make(44100.0f, 440.0f, 0.0f, 0.7f);
    for (int n = 0; n < 100; ++n)
        plain.tick();
    plain.reset();
    EXPECT_EQ(plain.tick(), 0.0f);
}

} // namespace
