// The two-operator FM block against the operator formulas evaluated here
// in double, its depth glide counted in internal samples, the increment
// caps, the internal rate and reset.
#include "externals/devices/voice/blocks/devices/pland/simple_fm.h"
#include "externals/dsp/fast_math.h"
#include "tests/externals/devices/voice/voice_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kelmara::blocks::pland::SimpleFmOscillator;

// The block comes back with its depth still gliding from a fresh block's 0 towards the target of
// amount, so a caller that needs a steady depth calls reset() first.
SimpleFmOscillator make(float rate, float f, float amount, float ratio)
{
    SimpleFmOscillator o(rate);
    o.setFrequency(f);
    o.setAmount(amount);
    o.setRatio(ratio);
    return o;
}

TEST(SimpleFmOscillator, follows_the_operator_formulas_and_their_spectrum)
{
    const float rate = 44100.0f;
    for (const float amount : {0.0f, 0.3f, 0.7f, 1.0f})
        for (const float ratio : {0.0f, 0.25f, 0.5f, 1.0f}) {
            SimpleFmOscillator o = make(rate, 220.0f, amount, ratio);
            o.reset(); // the depth at its target from the first sample
            // The cube law spans 0.01 to 4: amount 0.3 gives 3.99 * 0.027 + 0.01, about 0.118.
            const double depth = 3.99 * amount * amount * amount + 0.01;
            // Ratios 0.25, 0.5 and 1 put the modulator at half, twice and eight times the carrier.
            // The highest here is 1760 Hz, about 0.04 of the rate, so the cap of 0.5 does not act.
            const float fc = o.carrierIncrement, fm = std::min(0.5f, ratio * ratio * 8.0f * fc);
            // The phases accumulate in single precision as the block's do.
            float mp = 0.0f, cp = 0.0f;
            const std::size_t n = 8192;
            std::vector<double> got(n), want(n);
            for (std::size_t k = 0; k < n; ++k) {
                want[k] = std::sin(2 * std::numbers::pi * (cp + depth * std::sin(2 * std::numbers::pi * mp)));
                got[k] = o.tick();
                ASSERT_NEAR(got[k], want[k], 2e-4) << amount << " " << ratio << " " << k;
                mp += fm, cp += fc;
                // One subtraction is enough: no increment exceeds 0.5, so the sum stays below 1.5.
                mp = mp >= 1.0f ? mp - 1.0f : mp;
                cp = cp >= 1.0f ? cp - 1.0f : cp;
            }
            // The carrier and its first sidebands.
            for (int side = -3; side <= 3; ++side) {
                // A negative side can give a negative frequency, where a real signal has the same
                // magnitude as at the positive one.
                const double w = 2 * std::numbers::pi * (fc + side * fm);
                ASSERT_NEAR(std::abs(dsp_reference::dft(got, w)) / n, std::abs(dsp_reference::dft(want, w)) / n,
                            1e-3)
                    << amount << " " << ratio << " " << side;
            }
        }
}

// At ratio 0 the modulator's phase stays at 0 and adds nothing whatever the depth, so samples can
// be compared exactly. The 300 ticks before reset give it a carrier phase to clear.
TEST(SimpleFmOscillator, ratio_0_after_reset_is_the_folded_sine_of_the_carrier_phase)
{
    SimpleFmOscillator o = make(44100.0f, 440.0f, 0.8f, 0.0f);
    for (int n = 0; n < 300; ++n)
        o.tick();
    o.reset();
    float cp = 0.0f;
    for (int n = 0; n < 2000; ++n) {
        ASSERT_EQ(o.tick(), kelmara::dsp::foldedSine(cp)) << n;
        cp += o.carrierIncrement;
        cp = cp >= 1.0f ? cp - 1.0f : cp;
    }
    EXPECT_EQ(o.modulatorPhase, 0.0f);
}

TEST(SimpleFmOscillator, depth_glides_over_the_host_ramp_length_in_internal_samples)
{
    // The steps are 5 ms of the host rate, cut to a whole number, less one: 44100 gives 220.5, so
    // 220 and then 219.
    const struct {
        float rate, internal;
        std::uint64_t steps;
    } rows[] = {{32000.0f, 32000.0f, 159}, {44100.0f, 44100.0f, 219}, {48000.0f, 44100.0f, 239},
                {96000.0f, 44100.0f, 479}};
    for (const auto &r : rows) {
        SimpleFmOscillator o = make(r.rate, 440.0f, 0.0f, 0.5f);
        EXPECT_EQ(o.internalRate, r.internal);
        EXPECT_EQ(o.limiter.active, r.rate > 44100.0f);
        EXPECT_EQ(o.amountRamp.target, 0.01f) << "amount 0 still modulates";
        EXPECT_EQ(o.amountRamp.remaining, r.steps - 0) << "from the fresh block's 0";
        o.setAmount(1.0f);
        EXPECT_EQ(o.amountRamp.remaining, r.steps);
        EXPECT_FLOAT_EQ(o.amountRamp.target, 4.0f);
        // Internal samples step the glide: at 96 kHz it takes twice as many host samples.
        std::uint64_t host = 0;
        while (o.amountRamp.remaining > 0 && host < 10 * r.steps)
            o.tick(), ++host;
        // At 96 kHz the 479 steps take 479 * 96000 / 44100, about 1043 host samples.
        EXPECT_NEAR(static_cast<double>(host), r.steps * r.rate / r.internal, 2.0) << r.rate;
    }
}

TEST(SimpleFmOscillator, increments_stop_at_half_a_cycle)
{
    SimpleFmOscillator o = make(32000.0f, 20500.0f, 0.5f, 1.0f);
    EXPECT_EQ(o.carrierIncrement, 0.5f);
    o.tick();
    EXPECT_EQ(o.modulatorIncrement, 0.5f);
    // The carrier's increment is 0.068, well inside the limit; eight times that is 0.544, so just
    // the modulator is held.
    SimpleFmOscillator p = make(44100.0f, 3000.0f, 0.5f, 1.0f);
    p.tick();
    EXPECT_EQ(p.modulatorIncrement, 0.5f) << "8 times 3000 Hz is past half the rate";
}

TEST(SimpleFmOscillator, above_44100_it_runs_at_44100_and_resets_to_silence)
{
    SimpleFmOscillator o = make(96000.0f, 440.0f, 0.0f, 0.0f);
    // One second holds 440 whole periods. A pitch left unconverted from the internal rate would
    // sound near 958 Hz instead.
    const std::size_t n = 96000;
    std::vector<double> y(n);
    for (double &v : y)
        v = o.tick();
    EXPECT_NEAR(voice_reference::amplitudeAt(y, 440, 96000), 1.0, 0.01);
    o.reset();
    EXPECT_EQ(o.tick(), 0.0f);
}

} // namespace
