/*
 * Checks the small free functions of the combex blocks against closed formulas or short sequences
 * worked by hand. Functions with memory, such as onePoleShelf, svfTick, randomRampTick and
 * allpassStep, take their state from the caller, so a test starts afresh by zeroing or rebuilding
 * it. Exact comparisons are kept for values that must not drift, such as a frozen gain of 1, while
 * the approximated functions get a tolerance.
 */
#include "externals/dsp/blocks/combex/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace kelmara::blocks::combex;
using kelmara::dsp::StereoPair;

TEST(CombexNumerics, decay_gain_is_the_sixty_decibel_rule_and_exactly_one_frozen)
{
    struct Case {
        float meanDelay, decay, rate;
    } cases[] = {{1000, 2, 48000}, {240, 0.1f, 44100}, {5000, 60, 48000}, {1, 1, 96000}};
    for (const auto &c : cases) {
        // A delay of 1000 samples with a 2 s decay at 48000 is 1000 / 96000 of the decay, so the
        // gain is 0.001 to the power 0.0104, about 0.931.
        const double want = std::pow(0.001, double(c.meanDelay) / (double(c.decay) * c.rate));
        EXPECT_NEAR(decayGain(c.meanDelay, c.decay, c.rate, false), want, 5e-6 * want) << c.meanDelay;
        // Exact equality matters here: a gain even slightly below 1 would make a frozen loop fade
        // with time.
        EXPECT_EQ(decayGain(c.meanDelay, c.decay, c.rate, true), 1.0f);
    }
    // Long decays bring the gain close to 1, here about 0.9976, and rounding must not push it up
    // to 1.
    const float longest = decayGain(1000, 60, 48000, false);
    EXPECT_LT(longest, 1.0f);
    EXPECT_GT(longest, 0.99f);
}

TEST(CombexNumerics, the_fast_exponential_is_zero_far_below_and_one_at_zero)
{
    EXPECT_EQ(kelmara::dsp::fastExp2(0.0f), 1.0f);
    // Below the range of normal float exponents the result has to be a true zero, not a wrapped
    // exponent.
    for (const float x : {-126.5f, -127.0f, -200.0f, -1e9f})
        EXPECT_EQ(kelmara::dsp::fastExp2(x), 0.0f) << x;
    EXPECT_NEAR(kelmara::dsp::fastExp2(14.13571f), 18000.0f, 2.0f);
}

TEST(CombexNumerics, a_cutoff_at_or_above_nyquist_gives_the_clamped_coefficient)
{
    // The angle is pi times cutoff over rate, and the tangent has a pole at pi / 2 = 1.5707963.
    // The clamp stops just short of it, so the coefficient is large but finite; the next line is
    // the rational form of twice the tangent.
    const double x = 1.5668694, x2 = x * x;
    const double clamped = 2 * x * (0.99999946 - 0.09652461 * x2) / (1 + x2 * (-0.42986727 + 0.009981878 * x2));
    for (const float cutoff : {24000.0f, 30000.0f, 1e6f})
        EXPECT_NEAR(shelfCoefficient(cutoff, 48000), clamped, 1e-4 * clamped) << cutoff;
    EXPECT_NEAR(shelfCoefficient(1000, 48000), 2 * std::tan(std::numbers::pi * 1000 / 48000), 1e-6);
    // The shelf stays bounded at the clamp.
    float s = 0;
    const float k = shelfCoefficient(1e6f, 48000);
    // The alternating input is the highest frequency the rate can carry. With gains 1 and 0.5 the
    // output must never exceed the input.
    for (int n = 0; n < 1000; ++n)
        EXPECT_LE(std::fabs(onePoleShelf(k, 1.0f, 0.5f, s, n % 2 ? 1.0f : -1.0f)), 1.0f);
}

TEST(CombexNumerics, shelves_pass_their_gains_at_the_band_ends)
{
    const float fs = 48000;
    const float k = shelfCoefficient(1000, fs);
    // A constant settles to gLow; a Nyquist alternation to gHigh.
    float s = 0, out = 0;
    // At 1 kHz the filter settles within some tens of samples, so 20000 leave only rounding.
    for (int n = 0; n < 20000; ++n)
        out = onePoleShelf(k, 0.25f, 1.0f, s, 1.0f);
    EXPECT_NEAR(out, 0.25f, 1e-5);
    float s1 = 0, s2 = 0;
    SvfOutputs<float> o{};
    for (int n = 0; n < 20000; ++n)
        o = svfTick(k, s1, s2, 1.0f);
    EXPECT_NEAR(o.low, 1.0f, 1e-5);
    EXPECT_NEAR(o.high, 0.0f, 1e-5);
    // The shelf low + sqrt2 sqrt(a) band + a high is flat for a = 1.
    s1 = s2 = 0;
    for (int n = 0; n < 100; ++n) {
        const float x = std::sin(0.3f * n);
        o = svfTick(k, s1, s2, x);
        // The three outputs weighted this way rebuild the input at each sample, not just after
        // settling.
        EXPECT_NEAR(o.low + kSvfDamping * o.band + o.high, x, 1e-6);
    }
}

TEST(CombexNumerics, triangle_and_sine_shapes)
{
    struct Case {
        float phase, tri;
    } cases[] = {{0, 0}, {0.125f, 0.5f}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {0.875f, -0.5f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(triangle(c.phase), c.tri) << c.phase;
    double worst = 0;
    for (int i = 0; i < 1000; ++i) {
        const double q = i / 1000.0;
        worst = std::max(worst, std::fabs(kelmara::dsp::sineFullPeriod(q) - std::sin(2 * std::numbers::pi * q)));
    }
    EXPECT_LT(worst, 2e-6);
    // The phase stays in [0, 1): a sum of exactly 1 wraps to 0.
    EXPECT_EQ(advancePhase(0.75f, 0.25f), 0.0f);
    EXPECT_EQ(advancePhase(0.5, 0.25), 0.75);
}

namespace {

// Collects the left channel of a ramp that starts at zero. Targets are handed out in order, and
// the last one repeats if the ramp draws more than were given.
std::vector<float> runRamp(std::uint64_t segment, std::vector<float> targets, int samples)
{
    RandomRamp<StereoPair<float>> ramp;
    std::size_t next = 0;
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
        out.push_back(randomRampTick<StereoPair<float>, float>(ramp, segment, [&] {
                          // next is captured by reference, so it moves on only when the ramp
                          // really asks for a target. The expected sequences thus also pin down
                          // when draws happen.
                          const float t = targets[std::min(next++, targets.size() - 1)];
                          return StereoPair<float>(t, -t);
                      }).left);
    return out;
}

} // namespace

TEST(CombexNumerics, random_ramps_step_to_each_target_and_jump_for_short_segments)
{
    struct Case {
        std::uint64_t segment;
        std::vector<float> targets, want;
    } cases[] = {
        // N - 1 equal steps from the old value to the target, which opens the next segment.
        {4, {0.6f, 0.0f}, {0.0f, 0.2f, 0.4f, 0.6f, 0.4f, 0.2f, 0.0f}},
        // Below two samples the ramp follows its targets.
        {1, {0.5f, -0.5f, 0.25f}, {0.5f, -0.5f, 0.25f}},
        {0, {0.5f, -0.5f}, {0.5f, -0.5f}},
        // A target equal to the value is taken at once and the next drawn at once.
        {3, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.5f, 1.0f}},
    };
    for (const auto &c : cases) {
        const auto got = runRamp(c.segment, c.targets, int(c.want.size()));
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-6) << c.segment << " sample " << i;
    }
}

TEST(CombexNumerics, an_allpass_step_reads_at_position_plus_one_samples)
{
    kelmara::dsp::SchroederAllpass<float> ap;
    ap.line.resize(20);
    ap.gain = 0.5f;
    // Position 4 is a delay of 5: the impulse returns on sample 5.
    std::vector<float> out;
    for (int n = 0; n < 12; ++n)
        out.push_back(allpassStep(ap, 4.0, n == 0 ? 1.0f : 0.0f));
    // The input passes at once with gain g = 0.5, the first return is 1 - g * g = 0.75, and each
    // later one is multiplied by -g, giving -0.375 on sample 10.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    for (int n = 1; n < 5; ++n)
        EXPECT_EQ(out[n], 0.0f) << n;
    EXPECT_FLOAT_EQ(out[5], 1.0f - 0.25f);
    EXPECT_FLOAT_EQ(out[10], -0.5f * 0.75f);
}
