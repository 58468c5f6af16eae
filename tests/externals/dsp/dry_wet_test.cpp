/*
 * Checks computeDryWetGains, which turns a mix position m and a mode into a dry and a wet gain.
 * One table pins exact results, one test takes the centre of SinCos, and a sweep holds the curved
 * modes to formulas worked out in double.
 */
#include "externals/dsp/dry_wet.h"

#include <gtest/gtest.h>

#include <cmath>

using kelmara::dsp::computeDryWetGains;
using kelmara::dsp::DryWetGainMode;

namespace {

// Lets the table hold plain numbers, so it can also ask for 7 and 4, whose expected gains are the
// same 1 - m and m as for mode 0.
DryWetGainMode mode(unsigned int value) { return static_cast<DryWetGainMode>(value); }

} // namespace

TEST(DryWetGains, exact_points_of_each_law)
{
    struct Case {
        float m;
        unsigned int mode;
        float dry;
        float wet;
    } cases[] = {
        {0.f, 0, 1.f, 0.f},   {1.f, 0, 0.f, 1.f},    {0.25f, 0, 0.75f, 0.25f},
        {0.3f, 7, 1.f - 0.3f, 0.3f}, {0.3f, 4, 1.f - 0.3f, 0.3f}, {0.5f, 1, 0.5f, 0.5f},
        {0.25f, 3, std::sqrt(0.75f), 0.5f}, {0.f, 3, 1.f, 0.f},
        // Linear and SquareRoot leave m outside [0, 1] unclamped.
        {1.5f, 0, -0.5f, 1.5f}, {-0.5f, 0, 1.5f, -0.5f}, {-0.44f, 3, std::sqrt(1.44f), NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "m " << c.m << " mode " << c.mode);
        const auto g = computeDryWetGains<float>(c.m, mode(c.mode));
        EXPECT_EQ(g.dry, c.dry);
        // NaN is unequal to itself, so EXPECT_EQ could never pass here. For m = -0.44 the dry gain
        // is still sqrt(1.44); only the wet one is undefined.
        if (std::isnan(c.wet))
            EXPECT_TRUE(std::isnan(g.wet));
        else
            EXPECT_EQ(g.wet, c.wet);
    }
}

TEST(DryWetGains, sin_cos_splits_the_middle_at_equal_power)
{
    const auto g = computeDryWetGains<float>(0.5f, DryWetGainMode::SinCos);
    EXPECT_NEAR(g.dry, 0.70710678, 2e-6);
    // Each gain is only near 0.7071, but the two must agree bit for bit.
    EXPECT_EQ(g.dry, g.wet);
}

TEST(DryWetGains, the_curved_laws_follow_their_formulas_and_stay_in_unit_range)
{
    // m runs from -0.5 to 1.5, so the range checks also cover positions past both ends.
    for (int k = -50; k <= 150; ++k) {
        const float m = k * 0.01f;
        SCOPED_TRACE(m);
        const double pi = 3.14159265358979323846;
        const auto raised = computeDryWetGains<float>(m, DryWetGainMode::RaisedCosine);
        const auto sincos = computeDryWetGains<float>(m, DryWetGainMode::SinCos);
        for (float gain : {raised.dry, raised.wet, sincos.dry, sincos.wet}) {
            EXPECT_GE(gain, 0.f);
            EXPECT_LE(gain, 1.f);
        }
        if (m < 0.f || m > 1.f)
            continue;
        // q falls from 1 at m = 0 to 0 at m = 1; at m = 0.25 it is 0.8536, which leaves 0.1464 for
        // the wet side.
        const double q = 0.5 + 0.5 * std::cos(pi * m);
        EXPECT_NEAR(raised.dry, q, 2e-6);
        EXPECT_NEAR(raised.wet, 1 - q, 2e-6);
        // The angle follows the raised-cosine wet gain, not m itself: m = 0.25 gives a = 0.230, so
        // dry 0.974 and wet 0.228.
        const double a = pi / 2 * (1 - q);
        EXPECT_NEAR(sincos.dry, std::cos(a), 4e-6);
        EXPECT_NEAR(sincos.wet, std::sin(a), 4e-6);
        const auto root = computeDryWetGains<float>(m, DryWetGainMode::SquareRoot);
        EXPECT_FLOAT_EQ(root.dry, std::sqrt(1.f - m));
        EXPECT_FLOAT_EQ(root.wet, std::sqrt(m));
    }
}
