// The mono double-precision compressor: its law sample by sample against
// closed forms, at the rates the device runs at.
#include "externals/dsp/dynamics/compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kelmara::blocks::Compressor;

namespace {

// The times go in before computeCoeff, which derives the coefficients from them. slope is the
// inverse of the ratio, so 4:1 becomes 0.25.
Compressor<double> make(float rate, double attack, double release, double thresholdDb, double ratio)
{
    Compressor<double> c(rate);
    c.attackTime = attack;
    c.releaseTime = release;
    c.computeCoeff();
    c.threshold = thresholdDb;
    c.slope = 1.0 / ratio;
    return c;
}

// The closed form: 1 - exp(-1 / samples). The floor of 1e-6 samples avoids a division by zero, and
// a time of 0 gives exactly 1 because exp(-1e6) underflows to 0.
double coefficient(double t, double rate) { return 1.0 - std::exp(-1.0 / std::fmax(t * rate, 1e-6)); }

TEST(CompressorDouble, coefficients_follow_the_times_at_each_rate)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        const auto c = make(rate, 0.01, 10.0, 0.0, 4.0);
        EXPECT_NEAR(c.attackCoefficient, coefficient(0.01, rate), 4e-6) << rate;
        // Ten seconds at 48 kHz are 480000 samples, a coefficient of about 2.08e-6. The tolerance
        // of the attack line would let even 0 pass here.
        EXPECT_NEAR(c.releaseCoefficient, coefficient(10.0, rate), 4e-6 * 1e-5 + 1e-9) << rate;
        EXPECT_EQ(make(rate, 0.0, 0.0, 0.0, 4.0).attackCoefficient, 1.0);
    }
}

TEST(CompressorDouble, a_constant_above_the_threshold_settles_at_the_ratio)
{
    // 0 dB in, threshold -20 dB, ratio 4: -15 dB out; 63.2 % after one attack time.
    auto c = make(48000.0f, 0.01, 0.1, -20.0, 4.0);
    double y = 0;
    // 480 samples are one attack time of 0.01 s, so the envelope should stand near -9.48 dB on its
    // way to -15.
    for (int i = 0; i < 480; ++i)
        y = c.tick(1.0);
    EXPECT_NEAR(c.gainState, -15.0 * (1 - std::exp(-1.0)), 0.01);
    for (int i = 0; i < 48000; ++i)
        y = c.tick(1.0);
    EXPECT_NEAR(20 * std::log10(y), -15.0, 1e-3);
    EXPECT_LE(c.gainState, 0.0);
}

TEST(CompressorDouble, ratio_one_or_levels_under_the_threshold_pass_times_the_make_up_gain)
{
    // 0.5 lies 34 dB over the threshold, yet at ratio 1 the change is (1 - 1) * 34 = 0 dB and only
    // the make-up gain is left.
    auto c = make(44100.0f, 0.0, 0.0, -40.0, 1.0);
    c.makeUpGain = kelmara::dsp::fastDbToAmp(36.0);
    EXPECT_NEAR(c.makeUpGain, 63.0957, 1e-3);
    EXPECT_DOUBLE_EQ(c.tick(0.5), 0.5 * c.makeUpGain);
    // 1.0115 is 0.099 dB, just under the threshold of 0.1 dB, so the samples must come back
    // unchanged to the last bit.
    auto d = make(44100.0f, 0.01, 0.1, 0.1, 4.0);
    for (double x : {0.1, -0.9, 1.0, 1.0115})
        EXPECT_EQ(d.tick(x), x) << x;
}

TEST(CompressorDouble, the_gain_applied_is_the_envelope_this_sample_moved)
{
    // 20 dB over at ratio 2 asks for (0.5 - 1) * 20 = -10 dB. Using the envelope from before this
    // tick would let the first sample out at 0 dB.
    auto c = make(48000.0f, 0.0, 0.1, -20.0, 2.0);
    // Attack 0: the envelope reaches -10 dB within the sample.
    EXPECT_NEAR(20 * std::log10(c.tick(1.0)), -10.0, 1e-4);
}

TEST(CompressorDouble, silence_and_nan_count_as_minus_120_db_and_leave_the_envelope)
{
    auto c = make(48000.0f, 0.01, 0.1, -20.0, 4.0);
    for (int i = 0; i < 100; ++i)
        c.tick(1.0);
    const double before = c.gainState;
    // The copy starts from the same envelope, so one tick of NaN and one of silence can be
    // compared directly. The NaN may reach the output but not gainState, where it would stick.
    auto same = c;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(c.tick(nan)));
    same.tick(0.0);
    EXPECT_EQ(c.gainState, same.gainState);
    EXPECT_GT(c.gainState, before); // released toward 0 as for silence
    c.reset();
    EXPECT_EQ(c.gainState, 0.0);
    // reset clears the envelope and keeps the attack coefficient, so the compressor can run on
    // without another computeCoeff.
    EXPECT_EQ(c.attackCoefficient, same.attackCoefficient);
}

} // namespace
