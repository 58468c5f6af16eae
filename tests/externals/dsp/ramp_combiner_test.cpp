// The combiner of two ramped inputs: immediate updates, ramps that end where
// they should, and switches that never ramp.
#include "externals/dsp/ramp_combiner.h"
#include "externals/dsp/pan_gains.h"

#include <gtest/gtest.h>

namespace {

using kelmara::dsp::RampCombiner;
using Pair = kelmara::dsp::StereoPair<float>;

// Giving the product and the sum together lets one output reveal both inputs.
Pair product(float a, float b) noexcept { return {a * b, a + b}; }
Pair gated(Pair a, bool off) noexcept { return off ? Pair{} : a; }

using Product = RampCombiner<Pair (*)(float, float) noexcept, float, float>;

TEST(ramp_combiner, starts_at_the_function_of_its_inputs)
{
    Product c(&product, 2.0f, 3.0f);
    EXPECT_EQ(c.value(), (Pair{6.0f, 5.0f}));
    EXPECT_EQ(c.next(), (Pair{6.0f, 5.0f}));
    EXPECT_EQ(c.next(), (Pair{6.0f, 5.0f}));
}

TEST(ramp_combiner, a_length_of_zero_applies_at_once)
{
    Product c(&product, 2.0f, 3.0f);
    c.next();
    c.startRamp<1>(4.0f, 0);
    EXPECT_EQ(c.next(), (Pair{8.0f, 6.0f}));
    EXPECT_EQ(c.next(), (Pair{8.0f, 6.0f}));
}

TEST(ramp_combiner, a_ramp_reaches_its_end_and_stays)
{
    Product c(&product, 1.0f, 1.0f);
    c.startRamp<0>(5.0f, 4);
    std::vector<float> sums;
    for (int i = 0; i < 8; ++i)
        sums.push_back(c.next().right);
    // The step is (5 - 1) / 4 = 1, and next() returns the value before stepping. The first sum is
    // therefore still 1 + 1, and the end value 5 + 1 appears on the fifth call.
    EXPECT_EQ(sums, (std::vector<float>{2, 3, 4, 5, 6, 6, 6, 6}));
    EXPECT_EQ(c.first(), 5.0f);
}

TEST(ramp_combiner, a_change_midway_continues_from_where_the_inputs_are)
{
    Product c(&product, 0.0f, 0.0f);
    c.startRamp<0>(8.0f, 8);
    for (int i = 0; i < 4; ++i)
        c.next();
    // Setting the second input must not disturb the first one's ramp, which stands at 4 of 8. The
    // next calls use 4, 5, 6 and 7, then stay at 8.
    c.startRamp<1>(1.0f, 0);
    EXPECT_EQ(c.first(), 4.0f);
    EXPECT_EQ(c.next().left, 4.0f);
    for (int i = 0; i < 3; ++i)
        c.next();
    EXPECT_EQ(c.next(), (Pair{8.0f, 9.0f}));
}

TEST(ramp_combiner, a_switch_is_set_at_once)
{
    RampCombiner<Pair (*)(Pair, bool) noexcept, Pair, bool> c(&gated, Pair{1.0f, 2.0f}, false);
    // A bool has no values in between, so the length of 100 is ignored.
    c.startRamp<1>(true, 100);
    EXPECT_EQ(c.next(), Pair{});
    c.startRamp<1>(false, 0);
    EXPECT_EQ(c.next(), (Pair{1.0f, 2.0f}));
}

TEST(normalized_pan_gains, the_centre_is_the_sine_approximation_at_a_quarter_turn)
{
    // The true value is about 0.70710678. The exact comparison holds the approximation's own
    // result, about 1e-6 higher.
    EXPECT_EQ(kelmara::dsp::normalizedPanGains::unityPanGains, 0.70710784f);
}

} // namespace
