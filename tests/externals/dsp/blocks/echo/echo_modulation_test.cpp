// The echo's modulation source (waveforms, random levels, envelope and
// smoothing) and its soft clipper against std::tanh.
#include "externals/dsp/blocks/echo/echo_modulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "externals/dsp/fast_math.h"

namespace {

using Modulation = kelmara::blocks::echo::EchoModulation<float>;
using Filter = kelmara::blocks::echo::EchoFilter<float>;
using Pair = Modulation::Pair;

// The share of the remaining distance a one-pole covers in one sample. After t seconds e^-1 of the
// distance is left.
float coefficient(double t, double fs) { return static_cast<float>(1.0 - std::exp(-1.0 / (t * fs))); }

TEST(echo_modulation, constructs_with_its_documented_state)
{
    Modulation m(48000.0f);
    EXPECT_EQ(m.phaseIncrement, 1.0f / 48000.0f);
    EXPECT_EQ(m.previousPhases, (Pair{1.0f, 1.0f}));
    EXPECT_EQ(m.frequency, 1.0f);
    EXPECT_EQ(m.waveform, 0);
    EXPECT_EQ(m.output, (Pair{0.0f, 0.0f}));
    const struct {
        float value;
        double time;
    } coefficients[] = {
        {m.outputCoefficient, 0.0053051650}, {m.attackCoefficient, 0.008}, {m.releaseCoefficient, 0.222}};
    for (const auto &c : coefficients)
        EXPECT_NEAR(c.value, coefficient(c.time, 48000), 0.03 * c.value) << c.time;
    EXPECT_GE(m.randomValues.left, -1.0f);
    EXPECT_LT(m.randomValues.left, 1.0f);
    // Half the rate at most.
    Modulation slow(1.5f);
    // One over 1.5 would be 0.667 cycles a sample, and 30000 / 48000 below would be 0.625. Both
    // are held at 0.5.
    EXPECT_EQ(slow.phaseIncrement, 0.5f);
    m.setFrequency(30000);
    EXPECT_EQ(m.phaseIncrement, 0.5f);
}

TEST(echo_modulation, draws_its_random_levels_with_the_second_word_after_the_first)
{
    Modulation m(48000.0f);
    // The words are copied before the first draw, so the loop can step its own generator beside
    // the one under test.
    unsigned int s0 = m.random.x, s1 = m.random.y;
    for (int k = 0; k < 5; ++k) {
        const unsigned int t = s0 ^ (s0 << 10);
        s0 = t ^ (t >> 13) ^ s1 ^ (s1 >> 10);
        const unsigned int u = s1 ^ (s1 << 10);
        // The second word mixes in the first after its update. Taking the old s0 here would give
        // another sequence for the right side.
        s1 = u ^ (u >> 13) ^ s0 ^ (s0 >> 10);
        m.drawRandom();
        // The top 23 bits become the mantissa of a float in [2, 4), and taking off 3 moves that to
        // [-1, 1). No bits set gives 2 - 3 = -1, and all of them set gives a value just under 1.
        EXPECT_EQ(m.randomValues.left, std::bit_cast<float>(0x40000000u | (s0 >> 9)) - 3.0f);
        EXPECT_EQ(m.randomValues.right, std::bit_cast<float>(0x40000000u | (s1 >> 9)) - 3.0f);
    }
}

// Unsmoothed (coefficient 1): each tick shows the waveform at the phase before it.
TEST(echo_modulation, gives_each_waveform_at_the_left_and_offset_phases)
{
    // The triangle starts at 0, reaches 1 at a quarter and -1 at three quarters. The saws pass
    // through 0 at phase 0 and jump at one half. Number 9 stands for a waveform that does not
    // exist and must give silence.
    const struct {
        int waveform;
        double (*want)(double);
        double tolerance;
    } rows[] = {
        {0, [](double p) { return std::sin(2.0 * std::numbers::pi * p); }, 1e-5},
        {1, [](double p) { return 1.0 - std::fabs(2.0 - std::fabs(4.0 * p - 3.0)); }, 1e-6},
        {2, [](double p) { return 2.0 * (p >= 0.5 ? p - 1.0 : p); }, 1e-6},
        {3, [](double p) { return -2.0 * (p >= 0.5 ? p - 1.0 : p); }, 1e-6},
        {4, [](double p) { return p < 0.5 ? 1.0 : -1.0; }, 0.0},
        {9, [](double) { return 0.0; }, 0.0},
    };
    for (const auto &row : rows)
        for (const float offset : {0.0f, 0.25f, 0.5f}) {
            Modulation m(1000.0f);
            m.outputCoefficient = 1;
            m.waveform = row.waveform;
            m.phaseOffset = offset;
            m.setFrequency(7);
            for (int n = 0; n < 400; ++n) {
                // The phase is taken before the tick, since the tick moves it on after using it.
                const double p = m.phase;
                // One subtraction is enough to wrap, as the phase stays below 1 and the offset is
                // at most 0.5: 0.9 + 0.25 = 1.15 becomes 0.15.
                double q = p + offset;
                if (q >= 1)
                    q -= 1;
                const Pair y = m.tick({0.0f, 0.0f});
                ASSERT_NEAR(y.left, row.want(p), row.tolerance) << row.waveform << " at " << p;
                ASSERT_NEAR(y.right, row.want(q), row.tolerance) << row.waveform << " at " << q;
            }
        }
}

TEST(echo_modulation, random_levels_change_once_a_cycle_and_the_right_follows_the_offset)
{
    const struct {
        float offset;
        int sign; // right = sign * left; 0 for its own level
    } rows[] = {{0.0f, 1}, {0.5f, -1}, {0.25f, 0}};
    for (const auto &row : rows) {
        Modulation m(1000.0f);
        m.outputCoefficient = 1;
        m.waveform = 5;
        m.phaseOffset = row.offset;
        m.setFrequency(10);
        // 1000 ticks at 10 Hz are ten cycles of 100. This first tick supplies the level of the
        // first cycle, so nine changes remain to be counted.
        Pair last = m.tick({0.0f, 0.0f});
        int changes = 0;
        for (int n = 1; n < 1000; ++n) {
            const Pair y = m.tick({0.0f, 0.0f});
            if (y.left != last.left)
                ++changes;
            // At offset 0 the right side repeats the left, and at half a cycle it is its negative.
            // At a quarter it takes the second random level instead.
            if (row.sign != 0)
                ASSERT_EQ(y.right, static_cast<float>(row.sign) * y.left);
            else
                ASSERT_EQ(y.right, m.randomValues.right);
            last = y;
        }
        EXPECT_EQ(changes, 9) << row.offset;
    }
}

TEST(echo_modulation, a_1_hz_sine_peaks_a_quarter_second_in)
{
    Modulation m(48000.0f);
    float peak = -2;
    int at = 0;
    for (int n = 0; n < 48000; ++n) {
        const float y = m.tick({0.0f, 0.0f}).left;
        if (y > peak) {
            peak = y;
            at = n;
        }
    }
    // A one-pole delays a slow sine by about its time constant, so the top comes that much after
    // the quarter second. At 1 Hz it lowers the peak by about 0.0006, inside the tolerance below.
    EXPECT_NEAR(at / 48000.0, 0.25 + 0.0053051650, 0.002);
    EXPECT_NEAR(peak, 1.0f, 1e-3f);
}

TEST(echo_modulation, the_envelope_alone_drives_a_steady_input_of_0_1_towards_1)
{
    Modulation m(48000.0f);
    // A mix of 1 leaves no share for the waveform, which would otherwise swing the output through
    // the second of ticks below.
    m.envelopeMix = 1;
    Pair y;
    for (int n = 0; n < 48000; ++n)
        y = m.tick({0.1f, -0.1f});
    EXPECT_NEAR(y.left, 1.0f, 1e-4f);
    // The right input is negative and still ends at +1, so the envelope follows the magnitude. One
    // second is 125 attack times, enough to settle within 1e-4.
    EXPECT_NEAR(y.right, 1.0f, 1e-4f);
    m.reset();
    EXPECT_EQ(m.phase, 0.0f);
    EXPECT_EQ(m.previousPhases, (Pair{1.0f, 1.0f}));
    EXPECT_EQ(m.output, (Pair{0.0f, 0.0f}));
    EXPECT_EQ(m.envelope, (Pair{0.0f, 0.0f}));
}

double clipReference(double x)
{
    // The small shift inside the curve makes it uneven, and taking off its value at 0 brings
    // silence back to 0. The curve then ends near 1.436 above and -1.445 below. The scale undoes
    // the factor 0.5287, so quiet samples pass at nearly unit gain.
    const double k = std::tanh(std::tanh(0.0025));
    const double v = (std::tanh(std::tanh(0.5287 * x + 0.0025)) - k) * 1.8914318;
    return std::clamp(v, -std::fabs(x), std::fabs(x));
}

TEST(echo_filter, clips_like_a_double_tanh_and_never_grows_a_sample)
{
    EXPECT_EQ(Filter::clip(0.0f), 0.0f);
    EXPECT_NEAR(Filter::clip(0.01f), 0.01f, 1e-4f);
    EXPECT_NEAR(Filter::clip(10.0f), 1.436f, 1e-3f);
    EXPECT_NEAR(Filter::clip(-10.0f), -1.445f, 1e-3f);
    // The sweep covers -10 to 10 in steps of 0.005, from the nearly straight middle to the flat
    // ends.
    for (int i = -2000; i <= 2000; ++i) {
        const float x = static_cast<float>(i) * 0.005f;
        const float y = Filter::clip(x);
        ASSERT_NEAR(y, clipReference(x), 1e-4) << x;
        ASSERT_LE(std::fabs(y), std::fabs(x)) << x;
    }
    const Pair both = Filter::clip(Pair{0.3f, -2.0f});
    EXPECT_EQ(both.left, Filter::clip(0.3f));
    EXPECT_EQ(both.right, Filter::clip(-2.0f));
}

} // namespace
