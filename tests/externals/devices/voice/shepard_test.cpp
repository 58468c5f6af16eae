// The Shepard-tone block: its partial frequencies and window weights
// against the formulas worked out here in double, the glide, the window's
// edges, and what reset clears.
#include "externals/devices/voice/blocks/devices/pland/shepard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using kelmara::blocks::pland::ShepardsPiOscillator;

ShepardsPiOscillator make(float rate, float f, float r, float w)
{
    ShepardsPiOscillator o(rate);
    o.setFrequency(f);
    o.setRate(r);
    o.setWidth(w);
    return o;
}

// The eight partials lie in two groups of four lanes, so partial 6 is lane 2 of group 1.
float phaseOf(const ShepardsPiOscillator &o, int k) { return o.groups[k / 4].partialPhase[k % 4]; }
float incrementOf(const ShepardsPiOscillator &o, int k) { return o.groups[k / 4].partialIncrement[k % 4]; }

// A sine-like wave made of two parabolas: 0 at phase 0 and 0.5, 1 at 0.25 and -1 at 0.75.
double parabola(double p)
{
    const double s = 0.5 - p;
    return 16.0 * s * (0.5 - std::fabs(s));
}

// One tick's output and partial frequencies from the glide phase g, the
// centre and the window, as the formulas state them.
struct Expected {
    double out;
    double hz[8];
};
// Call this before the tick it predicts, since it reads the partial phases that the tick will
// sound and then advance.
Expected expected(const ShepardsPiOscillator &o, double g)
{
    const double centre = o.centerOctave;
    // Only the fraction of the centre octave counts, and both terms are below 1, so one
    // subtraction is enough to wrap.
    double p = (centre - std::floor(centre)) + g;
    if (p >= 1)
        p -= 1;
    const double pos = 8 * p, fr = pos - std::floor(pos);
    // At 440 Hz and glide 0 the centre is 4.459, so pos is 3.675, fr is 0.675 and i is 4. Partial
    // 4 is then lowest, at 31.9 Hz, and partial 3 is highest, seven octaves above it.
    const int i = 7 - static_cast<int>(std::floor(pos));
    Expected e{};
    double sum = 0;
    for (int k = 0; k < 8; ++k) {
        const double x = ((k - i + 8) % 8) + fr;
        e.hz[k] = 20 * std::exp2(x);
        // The weight rises over half an octave from the lower edge and falls over half an octave
        // to the upper one. With the edges held within 0.5 and 7, a partial is silent when it
        // jumps from octave 8 back to 0.
        const double weight = std::min(std::clamp(2 * (o.upperEdge - x), 0.0, 1.0),
                                       std::clamp(2 * (x - o.lowerEdge), 0.0, 1.0));
        sum += weight * parabola(phaseOf(o, k));
    }
    // The gain uses the width that was set, not the distance left between the edges after they are
    // held.
    e.out = sum * 2.2 / o.widthOctaves;
    return e;
}

TEST(ShepardsPiOscillator, partials_and_weights_follow_the_formulas_through_a_glide)
{
    for (const float rate : {32000.0f, 44100.0f, 96000.0f})
        for (const float f : {55.0f, 440.0f, 3000.0f})
            for (const float w : {0.0f, 0.4f, 1.0f}) {
                ShepardsPiOscillator o = make(rate, f, 0.97f, w);
                for (int n = 0; n < 6000; ++n) {
                    // The glide phase is read before the tick moves it, while the increments
                    // checked below are those the tick has just set.
                    const double g = o.movementPhase;
                    const Expected e = expected(o, g);
                    const float y = o.tick();
                    ASSERT_NEAR(y, e.out, 2e-5) << rate << " " << f << " " << w << " " << n;
                    for (int k = 0; k < 8; ++k)
                        ASSERT_NEAR(incrementOf(o, k), std::min(e.hz[k] / rate, 0.5), 2e-5 * e.hz[k] / rate)
                            << k;
                }
            }
}

TEST(ShepardsPiOscillator, setters_place_the_window_and_the_glide_speed)
{
    ShepardsPiOscillator o = make(44100.0f, 440.0f, 0.75f, 0.0f);
    EXPECT_NEAR(o.centerOctave, std::log2(440.0 / 20.0), 1e-4);
    EXPECT_FLOAT_EQ(o.lowerEdge, o.centerOctave - 1.0f);
    EXPECT_FLOAT_EQ(o.upperEdge, o.centerOctave + 1.0f);
    // Cubic around 0.5: 0.75 moves an eighth of the span a second.
    EXPECT_FLOAT_EQ(o.movementIncrement, 0.125f / 44100.0f);
    o.setRate(0.5f);
    EXPECT_EQ(o.movementIncrement, 0.0f);
    // The cubic keeps its sign: 0 gives -1, a full span downwards each second.
    o.setRate(0.0f);
    EXPECT_FLOAT_EQ(o.movementIncrement, -1.0f / 44100.0f);
    o.setFrequency(320.0f); // 4 octaves up: 7.5 octaves pass both edges
    // Half the width is 3.75, so the window would run from 0.25 to 7.75 before both edges are
    // held.
    o.setWidth(1.0f);
    EXPECT_EQ(o.widthOctaves, 7.5f);
    EXPECT_EQ(o.lowerEdge, 0.5f) << "held at the bottom edge";
    EXPECT_EQ(o.upperEdge, 7.0f) << "held at the top edge";
    // Below 20 Hz acts as 20: a window from 0.5 to 1 octave.
    for (const float f : {0.0f, 5.0f, 20.0f}) {
        // Width comes before frequency here, the reverse of make, so the edges must follow either
        // setter.
        o.setWidth(0.0f);
        o.setFrequency(f);
        EXPECT_EQ(o.centerOctave, 0.0f) << f;
        EXPECT_EQ(o.lowerEdge, 0.5f);
        EXPECT_EQ(o.upperEdge, 1.0f);
    }
    // A weight never passes 0.5 there.
    o.setRate(1.0f);
    // The rising and falling ramps cross at 0.75 octave with a weight of 0.5. Partials lie an
    // octave apart, so only one can be inside this window, and 0.5 x 2.2 / 2 bounds the output.
    for (int n = 0; n < 44100; ++n)
        ASSERT_LE(std::fabs(o.tick()), 0.5f * 2.2f / 2.0f + 1e-6f);
}

TEST(ShepardsPiOscillator, doubling_the_frequency_keeps_the_partials_and_moves_the_window_an_octave)
{
    // The octave raises the centre by 1 and leaves its fraction alone, which is all the partials
    // depend on. The narrow width keeps both windows clear of the held edges, and rate 0.5 stops
    // the glide.
    ShepardsPiOscillator a = make(48000.0f, 440.0f, 0.5f, 0.1f), b = make(48000.0f, 880.0f, 0.5f, 0.1f);
    EXPECT_EQ(b.lowerEdge - a.lowerEdge, 1.0f);
    EXPECT_EQ(b.upperEdge - a.upperEdge, 1.0f);
    for (int n = 0; n < 100; ++n) {
        a.tick(), b.tick();
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(incrementOf(a, k), incrementOf(b, k)) << k;
    }
}

TEST(ShepardsPiOscillator, the_top_of_the_range_at_width_0_is_silent)
{
    ShepardsPiOscillator o = make(44100.0f, 20500.0f, 0.8f, 0.0f);
    // The centre is 10.0, so the lower edge stays near 9 while the upper is held at 7. No octave
    // lies above one and below the other, so every weight is exactly 0.
    EXPECT_GT(o.lowerEdge, 8.9f);
    EXPECT_EQ(o.upperEdge, 7.0f);
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ(o.tick(), 0.0f) << n;
}

TEST(ShepardsPiOscillator, partials_above_half_the_rate_advance_half_a_cycle)
{
    // At 4 kHz the partials from 2 kHz up are held.
    ShepardsPiOscillator o = make(4000.0f, 400.0f, 0.5f, 1.0f);
    // The increments are set inside the tick, so one must run before they are read. Here the
    // highest partial is near 3814 Hz, or 0.95 cycles a sample, and is held at 0.5, while the
    // next, near 1907 Hz, is not.
    o.tick();
    int held = 0;
    for (int k = 0; k < 8; ++k) {
        EXPECT_LE(incrementOf(o, k), 0.5f);
        held += incrementOf(o, k) == 0.5f;
    }
    EXPECT_GE(held, 1);
}

TEST(ShepardsPiOscillator, a_glide_phase_rounding_up_to_1_stays_below_it)
{
    // The speed is about -1.8e-16 a sample, far below float spacing near 1, so adding 1 to wrap
    // the phase gives exactly 1.
    ShepardsPiOscillator o = make(44100.0f, 440.0f, 0.4999f, 0.0f);
    ASSERT_LT(o.movementIncrement, 0.0f);
    ASSERT_EQ(0.0f + o.movementIncrement + 1.0f, 1.0f);
    o.tick();
    // The phase is put at 1 - 2^-23 to keep it in the range from 0 up to but not including 1. The
    // next step is too small to move it.
    EXPECT_EQ(o.movementPhase, 0.99999988f);
    o.tick();
    EXPECT_LT(o.movementPhase, 1.0f);
}

TEST(ShepardsPiOscillator, reset_zeroes_the_phases_only)
{
    ShepardsPiOscillator o = make(44100.0f, 300.0f, 0.9f, 0.6f);
    for (int n = 0; n < 1000; ++n)
        o.tick();
    const float increment = o.movementIncrement, lower = o.lowerEdge, upper = o.upperEdge;
    o.reset();
    EXPECT_EQ(o.movementPhase, 0.0f);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(phaseOf(o, k), 0.0f);
    EXPECT_EQ(o.movementIncrement, increment);
    EXPECT_EQ(o.lowerEdge, lower);
    EXPECT_EQ(o.upperEdge, upper);
    // The output is taken before the phases advance, so the first tick sounds eight zeros and the
    // second is the first to be heard.
    EXPECT_EQ(o.tick(), 0.0f);
    EXPECT_NE(o.tick(), 0.0f);
}

TEST(ShepardsPiOscillator, a_full_glide_cycle_takes_a_second_at_rate_1)
{
    ShepardsPiOscillator o = make(8000.0f, 440.0f, 1.0f, 0.0f);
    float last = o.movementPhase;
    int wraps = 0;
    // Ten ticks past the full second let the wrap happen even if rounding in the repeated 1/8000
    // steps delays it slightly.
    for (int n = 0; n < 8000 + 10; ++n) {
        o.tick();
        // The glide runs upwards at rate 1, so the phase can only fall when it wraps.
        wraps += o.movementPhase < last;
        last = o.movementPhase;
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_NEAR(o.movementPhase, 10.0 / 8000.0, 1e-4);
}

} // namespace
