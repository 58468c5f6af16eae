/*
 * Pins the filter's shaping curves, coefficient update and settling behaviour to numbers worked
 * out separately in the tests. The curve tests call the static tables directly, while the filter
 * tests build a VeltraFilter at a given rate, drive it through updateCoefficients, Warmup, tick or
 * wakeup, and read the state of its two stages. Expected feedback comes from qOf, a
 * double-precision restatement of the resonance law. Construction already leaves the stages warmed
 * up, and two tests lean on that by reading rest values from a new filter without calling Warmup.
 */
#include "externals/devices/veltra/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace kelmara::blocks::veltra;
using Tables = Tessaly_Filters::SallenK_MS2_Tables<f32x4>;

namespace {

float lane0(const f32x4 &v) { return v[0]; }

// The resonance law of the coefficient update, before the feedback scale.
double qOf(double fc, double r, double rate)
{
    // The mark is a fraction of the rate: 10000 / 48000 + 0.25 = 0.4583, while a rate of 20000
    // would give 0.75 and is held at 0.5.
    const double mark = std::min(10000.0 / rate + 0.25, 0.5);
    const double rb = std::min(r, 2.0);
    // The squared term is cut to zero below r = 1, so q runs from 0 at r = 0 to 1 at r = 1; r =
    // 1.3 gives 0.36 + 5.2 / 4.9 = 1.421.
    double q = 4 * std::pow(std::max(rb - 1, 0.0), 2) + 4 * rb / (3 * rb + 1);
    // d is -mark at 0 Hz and 0 from the mark upward, so the cubic gives back q at 0 Hz and 1 at
    // the mark. A q up to 1 makes the limit a constant 1 and passes unchanged.
    const double d = std::min(mark, fc / rate) - mark;
    return std::min(q, 1 + d * d * ((1 - std::max(q, 1.0)) / (mark * mark * mark) * d));
}

} // namespace

TEST(VeltraFilterCurves, pass_through_their_quoted_points)
{
    struct Case {
        bool diode;
        float x;
        float expected;
        float tolerance;
    } cases[] = {
        // The diode curve is slightly asymmetric: the quoted +-1.87 and +-3.31 are its mean magnitudes.
        {true, 0.0f, 0.0f, 0.0f},      {true, 1.0f, 1.87f, 0.02f},    {true, -1.0f, -1.87f, 0.02f},
        {true, 3.0f, 3.31f, 0.03f},    {true, -3.0f, -3.31f, 0.03f},  {false, 0.0f, -0.894385993f, 0.0f},
        {false, -3.0f, -3.827f, 2e-3f}, {false, 3.0f, 2.077f, 2e-3f}, {false, 5.0f, 4.074f, 2e-3f},
        {false, -20.4f, -4.9865386f, 1e-4f}, {false, 20.4f, 4.3889711f, 1e-4f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        const auto &curve = c.diode ? Tables::diodeshaper : Tables::buffershaper;
        // A tolerance of 0 demands the exact float: the diode curve must map 0 to 0, whereas the
        // buffer curve does not pass through the origin.
        EXPECT_NEAR(lane0(curve(f32x4(c.x))), c.expected, c.tolerance) << (c.diode ? "D" : "B");
    }
    // Beyond the range the curve is a straight line of the given slope.
    const float d4 = lane0(Tables::diodeshaper(f32x4(4.0f)));
    const float d5 = lane0(Tables::diodeshaper(f32x4(5.0f)));
    EXPECT_NEAR(d5 - d4, 0.621704221f, 1e-5f);
    EXPECT_FLOAT_EQ(lane0(Tables::diodeshaper.segmentScale), 5.33333349f);
    EXPECT_FLOAT_EQ(lane0(Tables::buffershaper.segmentScale), 1.5189873f);
}

TEST(VeltraFilterCurves, segments_join_without_steps)
{
    for (const auto *curve : {&Tables::diodeshaper, &Tables::buffershaper}) {
        const float low = curve->low[0], width = (curve->high[0] - low) / curve->segmentCount;
        float worst = 0;
        for (int i = 1; i < curve->segmentCount; ++i) {
            const float b = low + i * width;
            // The two points around an inner boundary are 2e-4 apart, so a slope of 1 explains
            // 2e-4 of the difference. The limit of 2e-3 leaves room for slopes up to 10; anything
            // more is a step.
            worst = std::max(worst, std::fabs((*curve)(f32x4(b + 1e-4f))[0] - (*curve)(f32x4(b - 1e-4f))[0]));
        }
        EXPECT_LT(worst, 2e-3f) << curve->segmentCount;
    }
}

TEST(VeltraFilterCurves, a_not_a_number_stays_inside_the_table)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The results of the NaN lanes are left open; what counts is that lanes 1 and 3 read as if
    // their neighbours were ordinary numbers.
    const f32x4 v = Tables::diodeshaper(f32x4(nan, 0.0f, nan, 1.0f));
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[3], Tables::diodeshaper(f32x4(1.0f))[0]);
}

TEST(VeltraFilter, derives_its_marks_and_constants_from_the_rate)
{
    struct Case {
        float rate;
        float mark;
    } cases[] = {{48000.0f, 0.458333f}, {96000.0f, 0.354167f}, {20000.0f, 0.5f}};
    for (const Case &c : cases) {
        VeltraFilter<true> f(c.rate);
        EXPECT_NEAR(lane0(f.ms2.highCutoffMark), c.mark, 1e-5f);
        EXPECT_EQ(f.type, 1);
        EXPECT_NEAR(lane0(f.ms2.stage1.thermalScale), 0.41653585f, 1e-6f);
        EXPECT_EQ(lane0(f.ms2.stage1.cutoffLimit), 0.48f * c.rate);
        // These equal the buffer curve at -20.4 and 20.4 in the first test, the ends to which the
        // warm-up clamps its nodes, so they must change together.
        EXPECT_NEAR(lane0(f.ms2.stage1.bufferLow), -4.9865386f, 1e-4f);
        EXPECT_NEAR(lane0(f.ms2.stage1.bufferHigh), 4.3889711f, 1e-4f);
    }
}

TEST(VeltraFilter, feedback_follows_the_resonance_law)
{
    VeltraFilter<true> f(48000.0f);
    // 22000 Hz lies on the mark, where r = 1.2 has its q of 1.2035 pulled down to 1. r = 2.5
    // exercises the cap at 2, giving q = 4 + 8 / 7 = 5.143.
    struct Case {
        float fc;
        float r;
    } cases[] = {{1000.0f, 0.0f}, {1000.0f, 1.0f}, {10.0f, 1.3f}, {1000.0f, 1.3f}, {20000.0f, 1.3f},
                 {22000.0f, 1.2f}, {5000.0f, 0.5f}, {1000.0f, 2.5f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fc << " Hz, r " << c.r);
        f.ms2.updateCoefficients(f32x4(c.fc), f32x4(c.r));
        const double q = qOf(c.fc, c.r, 48000.0);
        EXPECT_NEAR(lane0(f.ms2.stage1.feedback), q * 0.913510025, 1e-5);
        // The weight runs from 0.5 at r = 0 to 0.7 at r = 1 and continues on that line, to 0.76 at
        // r = 1.3 and 1.0 at r = 2.5, because the cap on r applies to q only.
        EXPECT_NEAR(lane0(f.ms2.stage2.feedback), (0.7 * c.r + 0.5 * (1 - c.r)) * q * 0.913510025, 1e-5);
    }
    // These check qOf itself at 0 Hz, 1000 Hz and the mark, independently of the filter.
    EXPECT_NEAR(qOf(0.0, 1.3, 48000.0), 1.421, 1e-3);
    EXPECT_NEAR(qOf(1000.0, 1.3, 48000.0), 1.366, 1e-3);
    EXPECT_NEAR(qOf(0.458333 * 48000.0, 1.3, 48000.0), 1.0, 1e-6);
}

TEST(VeltraFilter, cutoffs_above_the_limit_act_as_the_limit)
{
    VeltraFilter<true> a(48000.0f), b(48000.0f);
    a.ms2.updateCoefficients(f32x4(0.48f * 48000.0f), f32x4(0.5f));
    b.ms2.updateCoefficients(f32x4(30000.0f), f32x4(0.5f));
    EXPECT_EQ(lane0(a.ms2.stage1.cutoffConductance), lane0(b.ms2.stage1.cutoffConductance));
    const double w = 0.48 * 48000.0 * 3.14159012 / 48000.0;
    // w is 0.48 * 3.14159 = 1.508 and the quotient approximates tan(w), about 15.9. The
    // denominator reaches zero near w = 1.571, so an unlimited cutoff at half the rate would sit
    // almost on the pole.
    const double t = w * (1.00110996 - 0.075020999 * w * w) / (1 - 0.405097008 * w * w);
    const double gC1 = 2 * 48000.0 * 2.2e-9;
    const double expected = t * (1.02038 / 0.41653585) * gC1;
    EXPECT_NEAR(lane0(a.ms2.stage1.cutoffConductance), expected, 2e-6 * expected);
}

TEST(VeltraFilter, rests_after_its_warm_up_on_a_silent_input)
{
    for (const float r : {0.0f, 0.6f}) {
        VeltraFilter<true> f(48000.0f);
        f.resonance = r;
        f.ms2.Warmup(f.cutoff, f.resonance);
        // This has to be a copy, because the ticks below keep updating stage2 and the nodes are
        // then compared with where the warm-up left them.
        const auto rest = f.ms2.stage2;
        float worst = 0;
        for (int i = 0; i < 2000; ++i)
            worst = std::max(worst, std::fabs(lane0(f.tick(f32x4(0.0f)))));
        EXPECT_LT(worst, 1e-4f) << r;
        EXPECT_NEAR(lane0(f.ms2.stage2.node4), lane0(rest.node4), 1e-3f);
        EXPECT_NEAR(lane0(f.ms2.stage2.node1), lane0(rest.node1), 1e-3f);
    }
}

TEST(VeltraFilter, warm_up_is_eight_fixed_point_passes)
{
    VeltraFilter<true> f(48000.0f);
    const auto &s = f.ms2.stage1;
    // The passes of the warm-up, recomputed from the stage's coefficients.
    const float ts = lane0(s.thermalScale), sc = lane0(s.scaledConductance), cc = lane0(s.cutoffConductance);
    const float off = lane0(s.bufferOffset), lo = lane0(s.bufferLow), hi = lane0(s.bufferHigh);
    float z = 0, n1 = 0, n3 = 0, n4 = 0;
    for (int i = 0; i < 8; ++i) {
        // The clamp to +-2 keeps sat between 1 at p = 0 and 1 - 1 + 0.5 = 0.5 at the ends, so sat
        // cannot bring the divisor below to zero.
        const float p = std::clamp(0.015f - ts * z, -2.0f, 2.0f);
        const float sat = 1.0f - 0.25f * (p * p) + std::fabs(p) * p * 0.0625f * p;
        // On paper sat cancels and leaves z + p * cc / sc - off. The long form matters for
        // rounding, since EXPECT_FLOAT_EQ allows only 4 units in the last place.
        n1 = std::clamp((z * (sat * sc) + p * sat * cc) / (sat * sc) - off, -20.4f, 20.4f);
        z = std::clamp(off + n1, lo, hi);
        // n3 and n4 use the z of this same pass and feed nothing back, so only their last values
        // matter; z alone carries the iteration onward.
        n3 = std::clamp(lane0(s.warmupOffset) - lane0(s.warmupNodeGain) * z, -20.4f, 20.4f);
        n4 = std::clamp(off + n3, lo, hi);
    }
    EXPECT_FLOAT_EQ(lane0(s.node1), n1);
    EXPECT_FLOAT_EQ(lane0(s.node2), z);
    EXPECT_FLOAT_EQ(lane0(s.node4), n4);
    EXPECT_FLOAT_EQ(lane0(s.integrator3), lane0(s.gC2) * n3);
    EXPECT_EQ(lane0(s.integrator1), 0.0f);
    EXPECT_EQ(lane0(s.outputNode), 0.0f);
}

TEST(VeltraFilter, lane_warm_up_changes_that_lane_only)
{
    VeltraFilter<true> f(48000.0f);
    // Different amplitudes pull the four lanes apart, so that a write to the wrong lane changes a
    // compared value.
    for (int i = 0; i < 300; ++i)
        f.tick(f32x4(0.1f, -0.2f, 0.3f, 0.15f) * std::sin(i * 0.3f));
    const auto before = f.ms2.stage1;
    VeltraFilter<true> rested(48000.0f);
    f.ms2.updateCoefficients(f.cutoff, f.resonance);
    f.ms2.stage1.WarmupAtIndex(2);
    for (int lane = 0; lane < 4; ++lane) {
        if (lane == 2) {
            // The comparison is exact: a lane warmed on its own must land where construction puts
            // it, whatever signal it held before.
            EXPECT_EQ(f.ms2.stage1.node1[lane], rested.ms2.stage1.node1[lane]);
            EXPECT_EQ(f.ms2.stage1.integrator4[lane], rested.ms2.stage1.integrator4[lane]);
            EXPECT_EQ(f.ms2.stage1.outputNode[lane], 0.0f);
            continue;
        }
        EXPECT_EQ(f.ms2.stage1.node1[lane], before.node1[lane]);
        EXPECT_EQ(f.ms2.stage1.integrator2[lane], before.integrator2[lane]);
        EXPECT_EQ(f.ms2.stage1.outputNode[lane], before.outputNode[lane]);
    }
}

TEST(VeltraFilter, wakes_with_a_kick_only_above_099_resonance)
{
    struct Case {
        float resonance;
        bool kicked;
    } cases[] = {{0.99f, false}, {1.0f, true}, {0.5f, false}};
    for (const Case &c : cases) {
        VeltraFilter<true> f(48000.0f);
        f.resonance = c.resonance;
        f.wakeup(f32x4(c.resonance));
        VeltraFilter<true> rest(48000.0f);
        rest.resonance = c.resonance;
        rest.ms2.Warmup(rest.cutoff, rest.resonance);
        // The two filters differ only in how they were started, so a difference in either value
        // counts as the kick. 0.99 itself must not give one, which makes the threshold exclusive.
        const bool same = f.ms2.stage2.integrator2[0] == rest.ms2.stage2.integrator2[0] &&
                          f.ms2.stage1.inputNode[0] == rest.ms2.stage1.inputNode[0];
        EXPECT_EQ(!same, c.kicked) << c.resonance;
    }
}
