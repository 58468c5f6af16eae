// The block ramp: when it jumps, how many steps it takes, and that the last
// step lands exactly on the target.
#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using kelmara::blocks::pland::LinearRamp;

TEST(LinearRamp, jumps_for_short_lengths_and_equal_targets_else_lands_exactly)
{
    // A length counts both end points, so it takes length - 1 steps: 220 gives 219 and 2 gives 1.
    // Lengths 0 and 1 leave no interval to divide, and an equal target leaves no distance, so
    // those rows jump.
    const struct {
        float from, to;
        std::uint64_t length;
        std::uint64_t steps; // 0: a jump
    } rows[] = {
        {0.0f, 1.0f, 0, 0},     {0.0f, 1.0f, 1, 0},      {0.5f, 0.5f, 220, 0},   {0.0f, 1.0f, 2, 1},
        {0.0f, 1.0f, 220, 219}, {1.0f, -0.3f, 480, 479}, {0.1f, 0.7f, 3, 2},     {4.0f, 0.01f, 240, 239},
    };
    for (const auto &r : rows) {
        LinearRamp ramp;
        // Length 0 jumps, which puts the ramp at the start value without any steps pending.
        ramp.setTarget(r.from, 0);
        ramp.setTarget(r.to, r.length);
        EXPECT_EQ(ramp.target, r.to);
        EXPECT_EQ(ramp.remaining, r.steps) << r.length;
        if (r.steps == 0) {
            EXPECT_EQ(ramp.current, r.to);
            continue;
        }
        EXPECT_EQ(ramp.current, r.from);
        // The expected step is worked out in double, for example 1 / 219 for 0 to 1 over 220, so
        // the check does not share the ramp's own rounding.
        const double step = (static_cast<double>(r.to) - r.from) / static_cast<double>(r.length - 1);
        for (std::uint64_t n = 1; n <= r.steps; ++n) {
            ramp.advance();
            // Values on the way may carry float rounding from repeated adding and get a tolerance;
            // the end value after the loop is compared exactly.
            ASSERT_NEAR(ramp.current, r.from + step * static_cast<double>(n), 1e-5) << n;
        }
        EXPECT_EQ(ramp.current, r.to) << "the last step lands on the target";
        EXPECT_EQ(ramp.remaining, 0u);
        EXPECT_FALSE(ramp.running());
        EXPECT_FALSE(ramp.advance()) << "no step past the target";
        EXPECT_EQ(ramp.current, r.to);
    }
}

TEST(LinearRamp, a_target_equal_to_the_present_value_stops_it_at_once)
{
    LinearRamp ramp;
    ramp.setTarget(1.0f, 220);
    // 50 of the 219 steps bring the ramp to about 0.228 with 169 steps left, so it is stopped
    // while still moving.
    for (int n = 0; n < 50; ++n)
        ramp.advance();
    const float midway = ramp.current;
    ASSERT_GT(ramp.remaining, 0u);
    // The target now equals the present value, so the steps still pending towards 1 must be
    // dropped; otherwise the next `advance` would move the value.
    ramp.setTarget(midway, 220);
    EXPECT_EQ(ramp.remaining, 0u);
    ramp.advance();
    EXPECT_EQ(ramp.current, midway);
    // A new target restarts from the present value.
    ramp.setTarget(0.0f, 5);
    // Length 5 gives four steps, each a quarter of the way down from the midway value to 0.
    EXPECT_EQ(ramp.remaining, 4u);
    EXPECT_FLOAT_EQ(ramp.step, -midway / 4.0f);
    // `finish` takes the remaining four steps at once and lands on the target.
    ramp.finish();
    EXPECT_EQ(ramp.current, 0.0f);
    EXPECT_EQ(ramp.remaining, 0u);
}

} // namespace
