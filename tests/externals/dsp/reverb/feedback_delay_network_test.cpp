/*
 * Checks a feedback delay network's lines and their interpolated reads, then the all-pass step run
 * on a Schroeder section. The network tests write samples straight into the lines and compare
 * readDelayLines with a value reached another way: a direct read, a cubic in double precision or
 * the formula of a straight line. Delays count back from the newest sample, so read(0) is the last
 * one written and the network must be read after the writes it is to see.
 */
#include "externals/dsp/reverb/feedback_delay_network.h"

#include "externals/dsp/reverb/schroeder_allpass.h"
#include "externals/dsp/stereo_pair.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

using kelmara::blocks::FeedbackDelayNetwork;
using kelmara::dsp::SchroederAllpass;
using kelmara::dsp::StereoPair;

namespace {

// Catmull-Rom as a cubic Hermite segment between y0 and y1 with the tangents
// (y1 - y-1)/2 and (y2 - y0)/2.
double hermite(double ym1, double y0, double y1, double y2, double f)
{
    const double m0 = (y1 - ym1) / 2, m1 = (y2 - y0) / 2;
    const double f2 = f * f, f3 = f2 * f;
    // The weights give y0 at f = 0 and y1 at f = 1. Halfway, at f = 0.5, they come to -1/16, 9/16,
    // 9/16 and -1/16 for the four samples in order.
    return (2 * f3 - 3 * f2 + 1) * y0 + (f3 - 2 * f2 + f) * m0 + (-2 * f3 + 3 * f2) * y1 + (f3 - f2) * m1;
}

} // namespace

TEST(FeedbackDelayNetwork, sizes_each_line_for_the_interpolator)
{
    const FeedbackDelayNetwork<float, 4> four({100.2f, 100.0f, 1.0f, 0.5f});
    // A size is the maximum delay rounded up plus 2. A delay of 100.2 interpolates between samples
    // 100 and 101 and also needs 99 and 102, and 102 is the last index of 103 entries.
    const std::uint64_t sizes[] = {103, 102, 3, 3};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(four.lines[k].size(), sizes[k]) << k;
    EXPECT_EQ(four.maxLengths[0], 100.2f);
    const FeedbackDelayNetwork<float, 8> eight({10, 11, 12, 13, 14, 15, 16, 17.5f});
    EXPECT_EQ(eight.lines[7].size(), 20u);
    for (const float m : eight.matrix)
        EXPECT_EQ(m, 0.f);
    for (const float g : eight.gains)
        EXPECT_EQ(g, 1.f);
}

TEST(FeedbackDelayNetwork, integer_delays_read_the_stored_samples)
{
    FeedbackDelayNetwork<float, 4> net({40, 40, 40, 40});
    // Sixty writes overrun the 42 entries of each line, so the reads meet a ring that has wrapped.
    // Adding k gives each lane its own values, which shows up a swapped lane.
    for (int n = 0; n < 60; ++n)
        for (int k = 0; k < 4; ++k)
            net.lines[k].write(float(n * 10 + k) * 0.37f);
    const std::array<float, 4> delays = {1, 5, 17, 40};
    const auto out = net.readDelayLines(delays);
    // Exact equality can be asked because at fraction 0 the cubic's weights are 0, 1, 0 and 0,
    // which leaves the stored float unchanged.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[k], net.lines[k].read(std::uint64_t(delays[k]))) << k;
}

TEST(FeedbackDelayNetwork, the_cubic_read_is_the_catmull_rom_segment)
{
    FeedbackDelayNetwork<float, 8> net({30, 30, 30, 30, 30, 30, 30, 30});
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-1, 1);
    for (int n = 0; n < 50; ++n)
        for (auto &line : net.lines)
            line.write(uniform(random));
    for (int trial = 0; trial < 50; ++trial) {
        std::array<float, 8> delays;
        // Delays span 1 to 29. Below 1 the sample at i - 1 would not exist, and at the top i + 2
        // is 31, the last index of the 32 entries.
        for (float &d : delays)
            d = 1 + (uniform(random) + 1) * 14;
        const auto out = net.readDelayLines(delays);
        for (int k = 0; k < 8; ++k) {
            const auto &line = net.lines[k];
            const auto i = std::uint64_t(delays[k]);
            const double expected =
                hermite(line.read(i - 1), line.read(i), line.read(i + 1), line.read(i + 2), delays[k] - float(i));
            EXPECT_NEAR(out[k / 4][k % 4], expected, 1e-6) << k;
        }
    }
}

TEST(FeedbackDelayNetwork, reproduces_straight_lines_across_the_wrap)
{
    FeedbackDelayNetwork<float, 4> net({12, 12, 12, 12});
    // Sample j writes back holds 3 - 0.25 j (lane slopes differ); many
    // writes put the newest anywhere in the ring.
    for (int n = 0; n < 37; ++n)
        for (int k = 0; k < 4; ++k)
            net.lines[k].write(3.f + float(k) + float(n) * 0.25f * float(k + 1));
    // On a straight line both tangents equal the slope, so the cubic gives the line itself at
    // write number 36 - d, 36 being the newest. Lane 0 at d = 2.25 gives 3 + 33.75 * 0.25 =
    // 11.4375.
    for (const float d : {1.f, 1.5f, 2.25f, 7.75f, 11.9f}) {
        const auto out = net.readDelayLines({d, d, d, d});
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[k], 3.f + k + (36 - d) * 0.25f * (k + 1), 2e-5) << d << " lane " << k;
    }
}

TEST(FeedbackDelayNetwork, a_pair_holds_two_prepared_networks)
{
    FeedbackDelayNetwork<float, 4> left({10, 10, 10, 10}), right({20, 20, 20, 20});
    left.gains[0] = 0.5f;
    const StereoPair<FeedbackDelayNetwork<float, 4>> pair(left, right);
    EXPECT_EQ(pair.left.lines[0].size(), 12u);
    EXPECT_EQ(pair.right.lines[0].size(), 22u);
    EXPECT_EQ(pair.left.gains[0], 0.5f);
}

TEST(SchroederAllpass, defaults_to_a_delay_of_two_on_a_line_of_three)
{
    const SchroederAllpass<float> section;
    EXPECT_EQ(section.delay, 2u);
    EXPECT_EQ(section.gain, 0.f);
    EXPECT_EQ(section.line.size(), 3u);
}

// The step the reverbs run, read before the write: a section of delay D on
// its line of D + 1 recirculates after D + 1 ticks, with the all-pass's
// impulse response g, then (1 - g^2)(-g)^(m-1) every D + 1 ticks.
TEST(SchroederAllpass, recirculates_after_one_more_tick_than_its_delay)
{
    SchroederAllpass<float> section;
    section.delay = 4;
    section.gain = 0.6f;
    section.line.resize(section.delay + 1);
    const double g = section.gain;
    for (int n = 0; n < 40; ++n) {
        const float x = n == 0 ? 1.f : 0.f;
        // Before this tick's write, read(0) is still the value of the tick before, so read(4) is
        // the value written five ticks ago. Writing first would shorten the loop to four ticks.
        const float d = section.line.read(section.delay);
        const float w = x - section.gain * d;
        section.line.write(w);
        const float y = section.gain * w + d;
        double expected = 0;
        if (n == 0)
            expected = g;
        else if (n % 5 == 0)
            expected = (1 - g * g) * std::pow(-g, n / 5 - 1);
        EXPECT_NEAR(y, expected, 1e-6) << n;
    }
}
