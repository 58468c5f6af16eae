// The basic shape set at phases and increments written out by hand, its
// crossfade and glide, and the dual and single basic-shapes blocks: level
// taper, detune and phase pull, the effect's bends and what reset ends.
#include "externals/devices/voice/blocks/devices/pland/basic_shapes.h"
#include "externals/devices/voice/blocks/devices/pland/dual_basic_shapes.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::pland;
namespace shapes = kelmara::blocks::pland::basic_shapes;

// Each row gives the shape index, phase, increment and expected value. Triangle corners and saw or
// pulse jumps are corrected only within one increment of the edge, so the rows sit on an edge,
// half a sample off it, or well clear of it.
TEST(BasicShapeSet, values_at_given_phases_and_increments)
{
    // Worked rows: the triangle at 0.3 with increment 0.1 is 0.05 past its peak, half a sample, so
    // the naive 0.8 loses 0.1 * 4 / 3 * (1 - 0.5)^3. At the peak itself the loss is the full 4 / 3
    // of the increment. The saw at 0.45 is also half a sample from its jump at 0.5, so 2 * 0.45
    // loses (1 - 0.5)^2 = 0.25. The row with increment -0.1 must match the one with 0.1, so the
    // sign of the increment does not count.
    const struct {
        int shape;
        float p, dt;
        double value;
    } rows[] = {
        // The corners are rounded over one sample on each side.
        {0, 0.0f, 0.01f, 0},       {0, 0.25f, 0.01f, 1},      {0, 0.125f, 0.3f, M_SQRT1_2}, {0, 0.75f, 0, -1},
        {1, 0.25f, 0.01f, 1 - 0.04 / 3}, {1, 0.75f, 0.01f, -1 + 0.04 / 3},     {1, 0.5f, 0.01f, 0},           {1, 0.125f, 0.01f, 0.5},
        {1, 0.3f, 0.1f, 0.8 - 0.1 * 0.125 * 4 / 3},           {1, 0.2f, 0.1f, 0.8 - 0.1 * 0.125 * 4 / 3},
        {2, 0.25f, 0.01f, 0.5},    {2, 0.75f, 0.01f, -0.5},   {2, 0.45f, 0.1f, 0.9 - 0.25},  {2, 0.55f, 0.1f, -0.9 + 0.25},
        {3, 0.25f, 0.01f, 1},      {3, 0.75f, 0.01f, -1},     {3, 0.05f, 0.1f, 0.75},        {3, 0.95f, 0.1f, -0.75},
        {3, 0.45f, 0.1f, 1 - 0.25}, {3, 0.55f, 0.1f, -1 + 0.25}, {2, 0.45f, -0.1f, 0.9 - 0.25},
        // No increment, no corrections: the naive shapes.
        {1, 0.0f, 0, 0},           {2, 0.0f, 0, 0},           {3, 0.0f, 0, 1},               {3, 0.5f, 0, -1},
    };
    for (const auto &r : rows)
        EXPECT_NEAR(shapes::kShapes[r.shape](r.p, r.dt), r.value, 2e-6) << r.shape << " at " << r.p << " " << r.dt;
}

// Slot A holds the even shapes and slot B the odd ones. Passing 1 swaps only A's index, from 0 to
// 2, while A's weight is 0, so the swap is not heard. At 1.2 that leaves A on shape 2 at 0.2 and B
// on shape 1 at 0.8.
TEST(BasicShapeSet, crossfade_mixes_neighbouring_shapes)
{
    const struct {
        float v;
        size_t a;
        float wa;
        size_t b;
        float wb;
    } rows[] = {{0, 0, 1, 1, 0}, {1, 0, 0, 1, 1}, {2, 2, 1, 3, 0}, {3, 2, 0, 3, 1},
                {0.5f, 0, 0.5f, 1, 0.5f}, {1.2f, 2, 0.2f, 1, 0.8f}, {2.75f, 2, 0.25f, 3, 0.75f}};
    for (const auto &r : rows) {
        shapes::Crossfade f;
        f.set(r.v);
        // An index with zero weight has no effect on the sound, so either neighbour is accepted
        // there, such as 0 or 2 for A at exactly 1.
        if (r.wa > 0) {
            EXPECT_EQ(f.indexA, r.a) << r.v;
        }
        if (r.wb > 0) {
            EXPECT_EQ(f.indexB, r.b) << r.v;
        }
        EXPECT_NEAR(f.weightA, r.wa, 1e-6) << r.v;
        EXPECT_NEAR(f.weightB, r.wb, 1e-6) << r.v;
    }
}

TEST(DualBasicShapes, settled_shapes_are_the_basic_set_at_half_level_each)
{
    // The control runs from 0 to 1 over shapes 0 to 3, so k / 3 lands on shape k alone. At 441 Hz
    // a cycle is 100 samples, and the loop covers three of them.
    for (int k = 0; k < 4; ++k) {
        DualBasicShapesOscillator o(44100);
        o.setFrequency(441);
        o.setShape(static_cast<float>(k) / 3);
        o.setDetune(0);
        o.reset();
        const float inc = 441.0f / 44100;
        for (int i = 0; i < 300; ++i) {
            // The phase is read before the tick because a tick sounds the phase it starts from and
            // then advances.
            const float p = o.phase1;
            ASSERT_NEAR(o.tick(), shapes::kShapes[k](p, inc), 1e-5) << k << " " << i;
        }
    }
    // One sixth: half sine, half triangle.
    DualBasicShapesOscillator o(44100);
    o.setFrequency(441);
    o.setShape(1.0f / 6);
    o.reset();
    EXPECT_NEAR(o.crossfade.weightA, 0.5f, 1e-6);
    // One tick moves off phase 0, where sine and triangle are both 0 and any mix of them would
    // pass.
    o.tick();
    const float p = o.phase1;
    EXPECT_NEAR(o.tick(), 0.5 * shapes::sine(p, 0) + 0.5 * shapes::triangle(p, 0.01f), 1e-5);
}

// The glide length is 5 ms in whole samples, rounded down: 220.5 becomes 220 at 44100. The first
// of those samples is the start value, so n - 1 ticks reach the target.
TEST(DualBasicShapes, shape_glides_over_n_minus_one_samples_from_where_it_stands)
{
    const struct {
        float rate;
        std::uint64_t n;
    } rows[] = {{44100, 220}, {48000, 240}, {22050, 110}};
    for (const auto &r : rows) {
        DualBasicShapesOscillator o(r.rate);
        EXPECT_EQ(o.shapeRampLength, r.n);
        o.setFrequency(100);
        o.setShape(1.0f / 3);
        for (std::uint64_t i = 0; i + 1 < r.n; ++i) {
            EXPECT_NE(o.crossfade.weightB, 1.0f) << i;
            o.tick();
        }
        // The comparisons are exact, so the glide has to end on the target itself and not on a sum
        // of rounded steps. Shape 1 alone in slot B also depends on that.
        EXPECT_EQ(o.shape.current, 1.0f);
        EXPECT_EQ(o.crossfade.indexB, 1u);
        EXPECT_EQ(o.crossfade.weightB, 1.0f);
        // A second call halfway restarts the glide from the present value.
        o.setShape(1);
        for (int i = 0; i < 50; ++i)
            o.tick();
        const float at = o.shape.current;
        o.setShape(1);
        // The new glide gets the full count again, not what was left of the old one. At 44100 the
        // first step is 2 / 219; after 50 ticks the value is about 1.457, and the second step
        // shrinks to 1.543 / 219.
        EXPECT_EQ(o.shape.remaining, r.n - 1);
        EXPECT_FLOAT_EQ(o.shape.step, (3 - at) / static_cast<float>(r.n - 1));
        o.reset();
        EXPECT_EQ(o.shape.current, 3.0f);
        EXPECT_EQ(o.crossfade.weightB, 1.0f);
        EXPECT_EQ(o.crossfade.indexB, 3u);
    }
}

TEST(DualBasicShapes, under_a_ramp_the_shape_lands_n_minus_one_samples_after_the_last_call)
{
    // A 5 ms ramp of setter calls, one a sample, each restarting the glide.
    DualBasicShapesOscillator o(44100);
    o.setFrequency(200);
    for (int i = 0; i < 220; ++i) {
        o.setShape(static_cast<float>(i) / 219);
        o.tick();
    }
    // Every call aims 219 steps ahead but only one is taken before the next call, so the shape
    // trails the ramp. The last call sets 219 steps and its tick uses one, which leaves 218.
    EXPECT_NE(o.shape.current, 3.0f);
    EXPECT_EQ(o.shape.remaining, 218u);
    for (int i = 0; i < 218; ++i)
        o.tick();
    EXPECT_EQ(o.shape.current, 3.0f);
    EXPECT_EQ(o.crossfade.weightB, 1.0f);
}

TEST(DualBasicShapes, levels_taper_between_an_eighth_and_a_quarter_of_the_rate)
{
    const struct {
        float f, detune, level1, level2;
    } rows[] = {{4000, 0, 0.5f, 0.5f},
                {44100.0f / 8, 0, 0.5f, 0.5f},
                {0.2f * 44100, 0, 0.0128f, 0.0128f},
                {0.2f * 44100, 1, 0.0128f, 0},
                {0.1f * 44100, 1, 0.5f, 0.0128f},
                {44100.0f / 4, 0, 0, 0},
                {20000, 0.5f, 0, 0}};
    for (const auto &r : rows) {
        DualBasicShapesOscillator o(44100);
        o.setFrequency(r.f);
        o.setDetune(r.detune);
        o.tick();
        EXPECT_NEAR(o.level1, r.level1, 1e-5) << r.f;
        EXPECT_NEAR(o.level2, r.level2, 1e-5) << r.f << " " << r.detune;
        EXPECT_LE(o.increment2, 0.5f);
    }
    // Above half the rate both increments stop at 0.5 and the pull is on.
    DualBasicShapesOscillator o(32000);
    o.setFrequency(20000);
    o.setDetune(0.3f);
    o.tick();
    // 20000 / 32000 is 0.625 before the limit. Detune is 0.3 here, so the pull follows from the
    // two limited increments being equal, not from detune being zero.
    EXPECT_EQ(o.increment1, 0.5f);
    EXPECT_EQ(o.increment2, 0.5f);
    EXPECT_EQ(o.phaseChase, 10.0f / 32000);
}

TEST(DualBasicShapes, detune_one_is_an_octave_and_zero_pulls_the_phases_together)
{
    DualBasicShapesOscillator o(44100);
    o.setFrequency(300);
    o.setDetune(1);
    o.tick();
    EXPECT_EQ(o.increment2, 2 * o.increment1);
    EXPECT_EQ(o.phaseChase, 0.0f);
    // No detune: the gap shrinks by 1 - 10 / rate a sample.
    o.setDetune(0);
    o.phase1 = 0.1f, o.phase2 = 0.3f;
    o.tick();
    const double k = 1 - 10.0 / 44100;
    EXPECT_NEAR(o.phase2 - o.phase1, 0.2 * k, 1e-6);
    for (int i = 0; i < 44100; ++i)
        o.tick();
    // The loop's 44100 ticks and the one before it make 44101. The gap is then about 0.2 * e^-10,
    // or 9e-6, so in effect the phases have met.
    EXPECT_NEAR(o.phase2 - o.phase1, 0.2 * std::pow(k, 44101), 1e-4);
    // Straddling the wrap, d of 0.9 pulls with -d: phase 1 backwards.
    o.setFrequency(0);
    o.phase1 = 0.05f, o.phase2 = 0.95f;
    o.tick();
    EXPECT_NEAR(o.phase1, 0.05 - 0.9 * 10.0 / 44100, 1e-7);
}

TEST(DualBasicShapes, frequency_zero_holds_the_shape_at_phase_zero)
{
    // The pulse stands at its full 1 because a zero increment applies no edge correction, even
    // exactly on the jump.
    const double values[] = {0, 0, 0, 1};
    for (int k = 0; k < 4; ++k) {
        DualBasicShapesOscillator o(44100);
        o.setFrequency(0);
        o.setShape(static_cast<float>(k) / 3);
        o.reset();
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(o.tick(), values[k]) << k;
    }
}

// The amplitude of the component at f over y, which holds whole periods of f.
double amplitude(const std::vector<double> &y, double f, double rate)
{
    // A sine of amplitude 1 over N samples has a transform of magnitude N / 2, hence the factor 2
    // / N. A fraction of a period would leak into other frequencies.
    return std::abs(dsp_reference::dft(y, 2 * M_PI * f / rate)) * 2 / static_cast<double>(y.size());
}

TEST(BasicShapes, both_blocks_sound_a_full_sine_at_the_frequency_at_each_rate)
{
    for (float rate : {32000.0f, 44100.0f, 48000.0f, 96000.0f}) {
        DualBasicShapesOscillator dual(rate);
        dual.setFrequency(400);
        dual.setShape(0);
        dual.setDetune(0);
        BasicShapesOscillator single(rate);
        single.setFrequency(400);
        single.setShape(0);
        single.setEffect(0);
        // A quarter of a second is a whole number of samples at all four rates and holds exactly
        // 100 periods of 400 Hz and 200 of 800 Hz, as amplitude() requires.
        std::vector<double> a(static_cast<size_t>(rate) / 4), b(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = dual.tick(), b[i] = single.tick();
        EXPECT_NEAR(amplitude(a, 400, rate), 1.0, 1e-4) << rate;
        EXPECT_NEAR(amplitude(b, 400, rate), 1.0, 1e-4) << rate;
        EXPECT_LT(amplitude(a, 800, rate), 1e-4) << rate;
    }
}

TEST(BasicShapes, no_effect_gives_exactly_the_basic_shapes_at_full_level)
{
    BasicShapesOscillator o(44100);
    o.setEffect(0);
    for (std::size_t k = 0; k < 4; ++k)
        for (float dt : {0.0f, 0.01f, 0.2f})
            for (float p = 0; p < 1; p += 0.0137f)
                ASSERT_EQ(o.selectFadingOscillator(k, p, dt), shapes::kShapes[k](p, dt)) << k << " " << p;
    // Index 4 is past the last shape and must give silence.
    EXPECT_EQ(o.selectFadingOscillator(4, 0.3f, 0.01f), 0.0f);
    EXPECT_NEAR(o.foldOffset.target, 0.9689537f, 1e-6);
    // The pitch stops at a quarter of the rate, still at full level.
    o.setFrequency(20000);
    o.setShape(0);
    // 20000 / 44100 is about 0.45, limited to 0.25. The sine then steps through phases a quarter
    // cycle apart and hits its peaks exactly, so the maximum shows the full level. The dual block
    // is silent at this pitch.
    EXPECT_EQ(o.increment, 0.25f);
    float peak = 0;
    for (int i = 0; i < 100; ++i)
        peak = std::max(peak, std::fabs(o.tick()));
    EXPECT_NEAR(peak, 1.0f, 1e-5);
}

TEST(BasicShapes, effect_bends_each_shape)
{
    BasicShapesOscillator o(44100);
    o.setEffect(1);
    o.reset();
    // At full effect the width is 0.5 - 0.4995 and the fold gain 1 + 4. The reset is needed for
    // the gain and offset to be read as current values, since setEffect only starts their glides.
    EXPECT_NEAR(o.pulseWidth, 0.0005f, 1e-8);
    EXPECT_FLOAT_EQ(o.foldGain.current, 5.0f);
    EXPECT_NEAR(o.foldOffset.current, 0.2202192f, 1e-6);
    // The increment is small enough that each phase tested, from 0.01 to about 0.975, is more than
    // one sample from the pulse's edges near 0, so its flat part can be compared directly.
    const float dt = 0.001f;
    for (float p = 0.01f; p < 1; p += 0.0371f) {
        // Two saws half a cycle apart: a saw an octave up.
        const float q = p + 0.5f >= 1 ? p - 0.5f : p + 0.5f;
        EXPECT_NEAR(o.selectFadingOscillator(2, p, dt), shapes::saw(p, dt) + shapes::saw(q, dt), 1e-6) << p;
        // The narrow pulse's mean is removed: -1 + 0.999 away from the edge.
        EXPECT_NEAR(o.selectFadingOscillator(3, p, dt), -1 + (1 - 2 * 0.0005), 1e-5) << p;
        // The folded sine: sin(2 pi (1.25 s + 0.2525)) - offset.
        const double s = std::sin(2 * M_PI * p);
        EXPECT_NEAR(o.selectFadingOscillator(0, p, dt), std::sin(2 * M_PI * (1.25 * s + 0.2525)) - 0.2202192, 2e-5);
    }
    // Half effect: the offset polynomial at 0.
    o.setEffect(0.5f);
    EXPECT_FLOAT_EQ(o.foldOffset.target, -0.22022f);
    EXPECT_FLOAT_EQ(o.pulseWidth, 0.5f - 0.4995f * 0.5f);
    EXPECT_EQ(o.effectAmount.remaining, 219u);
    EXPECT_EQ(o.foldGain.remaining, 219u);
}

// The pulse width changes inside setEffect, while the amount and fold gain take 239 steps at
// 48000. The loop stops one step short to show that the target is not reached early.
TEST(BasicShapes, effect_glides_while_the_pulse_width_follows_at_once_and_reset_lands_all)
{
    BasicShapesOscillator o(48000);
    o.setFrequency(300);
    o.setShape(0.5f);
    o.setEffect(0.8f);
    EXPECT_EQ(o.pulseWidth, 0.5f - 0.4995f * 0.8f);
    EXPECT_EQ(o.effectAmount.current, 0.0f);
    for (int i = 0; i < 238; ++i)
        o.tick();
    EXPECT_NE(o.effectAmount.current, 0.8f);
    o.tick();
    EXPECT_EQ(o.effectAmount.current, 0.8f);
    EXPECT_EQ(o.foldGain.current, 1 + 4 * 0.8f);
    o.setEffect(0.2f);
    o.setShape(1);
    // One tick leaves the phase off zero and both glides under way, so the checks below can only
    // hold if reset did the work.
    o.tick();
    o.reset();
    EXPECT_EQ(o.phase, 0.0f);
    EXPECT_EQ(o.effectAmount.current, 0.2f);
    EXPECT_EQ(o.shape.current, 3.0f);
    EXPECT_EQ(o.crossfade.indexB, 3u);
    EXPECT_EQ(o.crossfade.weightB, 1.0f);
}

} // namespace
