/*
 * Compares the oscillator's waveforms, the noise source and the LFO with values worked out by
 * hand. Waveform tests go through waveAt, which turns a run-time type into the matching template
 * call, while the stepping test keeps one oscillator over three ticks to follow phase, offset and
 * increment from sample to sample. The LFO tests reset one lane and read it through calc; the two
 * that follow whole cycles set the phase by hand.
 */
#include "externals/devices/veltra/oscillator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "externals/devices/veltra/lfo.h"
#include "externals/devices/veltra/voice_tick.h"
#include "externals/dsp/fixed_seed.h"

using namespace kelmara::blocks::veltra;

namespace {

// One sample of a type at phase d: the oscillator evaluates the phase its
// previous sample reached, so the phase is set and an increment given.
float waveAt(OscillatorTypes type, float d, float shape, float increment = 1e-3f)
{
    // A new oscillator per value keeps the offset and increment of one case out of the next, and
    // with pm at 0 the sample falls exactly at d.
    VeltraOscillator o;
    o.phase = d;
    const Vec4 s(shape), inc(increment), pm(0.0f);
    Vec4 v;
    switch (type) {
    case OscillatorTypes::Saw: v = o.tick<OscillatorTypes::Saw>(s, inc, pm); break;
    case OscillatorTypes::SharkTooth: v = o.tick<OscillatorTypes::SharkTooth>(s, inc, pm); break;
    case OscillatorTypes::Triangle: v = o.tick<OscillatorTypes::Triangle>(s, inc, pm); break;
    case OscillatorTypes::Rectangle: v = o.tick<OscillatorTypes::Rectangle>(s, inc, pm); break;
    case OscillatorTypes::Pulse: v = o.tick<OscillatorTypes::Pulse>(s, inc, pm); break;
    case OscillatorTypes::QuadraticSine: v = o.tick<OscillatorTypes::QuadraticSine>(s, inc, pm); break;
    case OscillatorTypes::Saturated: v = o.tick<OscillatorTypes::Saturated>(s, inc, pm); break;
    }
    return v[0];
}

} // namespace

TEST(VeltraOscillator, waveforms_take_their_values_at_given_phases)
{
    using T = OscillatorTypes;
    // At the triangle's corner the slope turns from 4 to -4 per cycle; that change of 8 times the
    // increment 1e-3, divided by 6, is the 0.00133 taken off the peak. The saw reads 0 at 0.5,
    // midway in its jump from 1 to -1. The quadratic sine at 1 / 16 is 1 - (1 - 0.25)^2 = 0.4375.
    struct Case {
        T type;
        float d;
        float shape;
        float expected;
        float tolerance;
    } cases[] = {
        {T::Saw, 0.0f, 0.0f, 0.0f, 1e-6f},           {T::Saw, 0.25f, 0.0f, 0.5f, 1e-6f},
        {T::Saw, 0.5f, 0.0f, 0.0f, 1e-6f},           {T::Saw, 0.75f, 0.0f, -0.5f, 1e-6f},
        {T::Saw, 0.1f, 0.5f, -0.8f, 1e-5f},          {T::SharkTooth, 0.75f, 0.0f, -0.9f, 1e-5f},
        {T::SharkTooth, 0.79f, 0.0f, -0.98f, 1e-3f}, {T::SharkTooth, 0.81f, 0.0f, -0.76f, 1e-3f},
        {T::Triangle, 0.25f, 0.0f, 1.0f - 8e-3f / 6, 1e-6f}, // the corner's correction     {T::Triangle, 0.5f, 0.0f, 0.0f, 1e-6f},
        {T::Triangle, 0.125f, 0.0f, 0.5f, 1e-6f},    {T::Rectangle, 0.3f, 0.0f, 1.0f, 0.0f},
        {T::Rectangle, 0.7f, 0.0f, -1.0f, 0.0f},     {T::Rectangle, 0.985f, 1.0f, 1.0f, 0.0f},
        {T::Rectangle, 0.995f, 1.0f, -1.0f, 0.0f},   {T::Pulse, 0.1f, 0.0f, 1.0f, 0.0f},
        {T::Pulse, 0.5f, 0.0f, -1.0f, 0.0f},         {T::QuadraticSine, 1.0f / 16, 0.0f, 0.4375f, 1e-6f},
        {T::QuadraticSine, 0.25f, 0.0f, 1.0f, 1e-6f}, {T::QuadraticSine, 0.75f, 0.0f, -1.0f, 1e-6f},
        {T::Saturated, 0.0f, 0.0f, -0.975f, 1e-6f},  {T::Saturated, 0.5f, 0.0f, -0.975f, 1e-6f},
        {T::Saturated, 0.25f, 0.0f, -0.325f, 1e-6f}, {T::Saturated, 0.75f, 0.0f, 0.975f, 1e-6f},
    };
    // Points with a tolerance of 0 sit on flat parts, clear of the edge corrections; shape 1 puts
    // the rectangle's fall between 0.985 and 0.995.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " at " << c.d << " shape " << c.shape);
        EXPECT_NEAR(waveAt(c.type, c.d, c.shape), c.expected, c.tolerance);
    }
}

TEST(VeltraOscillator, the_pulse_train_decays_after_its_first_hump)
{
    // k = 6, width 0.595: the first hump peaks near v = 0.3 at 1.
    float peak = -2;
    // Six humps fit in a cycle, so i / 6000 covers v = 0 to 1, the first hump alone.
    for (int i = 0; i < 1000; ++i)
        peak = std::max(peak, waveAt(OscillatorTypes::Pulse, i / 6000.0f, 0.5f));
    EXPECT_NEAR(peak, 1.0f, 1e-3f);
    // 0.2975 is half the width, the middle of a hump. One hump on, the envelope is (1 - 0.2975 /
    // 5)^2 = 0.8845, and scaling it to the range -1 to 1 gives 0.769.
    const float second = waveAt(OscillatorTypes::Pulse, (1 + 0.2975f) / 6.0f, 0.5f);
    const float e = std::pow(1 - (1.2975f - 1) / 5, 2.0f);
    EXPECT_NEAR(second, 2 * e - 1, 1e-3f);
}

TEST(VeltraOscillator, folded_triangle_stays_within_one)
{
    for (int i = 0; i < 4000; ++i) {
        // The increment of 1e-4 narrows the corner corrections, which could otherwise round off
        // the very peaks that this bound is about.
        const float v = waveAt(OscillatorTypes::Triangle, i / 4000.0f, 1.0f, 1e-4f);
        ASSERT_LE(std::fabs(v), 1.0f + 1e-6f) << i;
    }
}

TEST(VeltraOscillator, advances_from_the_previous_phase_with_clamped_steps)
{
    VeltraOscillator o;
    const Vec4 zero(0.0f);
    // Lanes 1 and 2 ask for steps of 0.9 and -0.9, which are held just under half a cycle in
    // either direction.
    o.tick<OscillatorTypes::Saw>(zero, Vec4(0.01f, 0.9f, -0.9f, 0.01f), zero);
    EXPECT_FLOAT_EQ(o.phase[0], 0.01f);
    EXPECT_FLOAT_EQ(o.phase[1], 0.49999988f);
    EXPECT_FLOAT_EQ(o.increment[2], -0.49999988f);
    EXPECT_FLOAT_EQ(o.effectiveIncrement[1], 0.9f) << "the unclamped step enters the correction width";
    // Each sample is evaluated at the previous sample's phase plus its offset.
    const Vec4 v = o.tick<OscillatorTypes::Saw>(zero, Vec4(0.01f), Vec4(0.1f, 2.0f, 0.0f, 0.0f));
    // This is 2 * 0.01: the sample uses the phase and offset left by the tick before, so the new
    // offset of 0.1 is stored but not yet heard.
    EXPECT_FLOAT_EQ(v[0], 0.02f);
    EXPECT_FLOAT_EQ(o.phaseOffset[1], 0.99999988f);
    // The step and the change of offset both move the evaluated phase: 0.01 + (0.1 - 0) = 0.11.
    EXPECT_FLOAT_EQ(o.effectiveIncrement[0], 0.11f);
    const Vec4 w = o.tick<OscillatorTypes::Saw>(zero, Vec4(0.01f), Vec4(0.1f, 0.0f, 0.0f, 0.0f));
    // The phase has reached 0.02 and the stored offset is 0.1, hence 2 * 0.12.
    EXPECT_NEAR(w[0], 2 * 0.12f, 1e-6f);
}

TEST(VeltraNoise, is_a_standard_normal_within_ten)
{
    // The seed setting is shared by the whole process, so it is 1 only while the generator is
    // built and goes to 0 before other tests run.
    kelmara::dsp::FixedSeedSingleton::getInstance() = 1;
    kelmara::dsp::UniformNoise<Vec4> generator;
    kelmara::dsp::FixedSeedSingleton::getInstance() = 0;
    double sum = 0, squares = 0, fourth = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const Vec4 v = detail::gaussianNoise(generator);
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_LE(std::fabs(v[lane]), 10.0f);
            sum += v[lane];
            squares += double(v[lane]) * v[lane];
            // The fourth power tells a normal from other shapes of equal variance: it averages 3
            // here, against 1.8 for a uniform.
            fourth += std::pow(double(v[lane]), 4);
        }
    }
    // With 800000 values the statistical errors are about 0.001, 0.002 and 0.011, so the limits
    // below are roughly nine or more times wider.
    const double count = 4.0 * n;
    EXPECT_NEAR(sum / count, 0.0, 0.01);
    EXPECT_NEAR(squares / count, 1.0, 0.02);
    EXPECT_NEAR(fourth / count, 3.0, 0.1) << "kurtosis of a normal";
}

TEST(VeltraLfo, periodic_shapes_start_their_stroke_after_a_reset)
{
    using S = LfoShapes;
    struct Case {
        S shape;
        float start;
    } cases[] = {{S::Sine, 1.0f}, {S::Triangle, 1.0f}, {S::SawUp, -1.0f}, {S::SawDown, 1.0f}, {S::Square, 1.0f}};
    for (const Case &c : cases) {
        VeltraLfo lfo;
        lfo.phase = 0.6f;
        lfo.resetPhaseAtIndex(c.shape, 1);
        EXPECT_NEAR(lfo.calc(c.shape)[1], c.start, 1e-5f) << int(c.shape);
        // Only lane 1 was reset; lane 0 keeping 0.6 also shows that calc does not advance the
        // phase.
        EXPECT_EQ(lfo.phase[0], 0.6f);
    }
}

TEST(VeltraLfo, linear_envelope_falls_once_then_holds_zero)
{
    VeltraLfo lfo;
    lfo.resetPhaseAtIndex(LfoShapes::LinearEnvelope, 0);
    for (int i = 0; i < 300; ++i) {
        lfo.phase.loadAtIndex(float(i % 100) / 100.0f, 0);
        // The wrap from 0.99 to 0 at i = 100 ends the envelope, and the two cycles after it must
        // stay at zero although the phase runs on.
        const float expected = i < 100 ? 1.0f - lfo.phase[0] : 0.0f;
        EXPECT_NEAR(lfo.calc(LfoShapes::LinearEnvelope)[0], expected, 1e-6f) << i;
    }
    // No phase in the loop reaches 2, so this value sets a finished lane apart from a running one.
    EXPECT_EQ(lfo.lastPhase[0], 2.0f);
}

TEST(VeltraLfo, sample_and_hold_changes_twice_per_cycle)
{
    VeltraLfo lfo;
    lfo.resetPhaseAtIndex(LfoShapes::SampleAndHold, 0);
    float last = lfo.calc(LfoShapes::SampleAndHold)[0];
    int changes = 0;
    std::vector<int> at;
    for (int i = 1; i < 400; ++i) {
        lfo.phase.loadAtIndex(float(i % 100) / 100.0f, 0);
        const float v = lfo.calc(LfoShapes::SampleAndHold)[0];
        if (v != last) {
            ++changes;
            at.push_back(i % 100);
        }
        last = v;
    }
    // Four cycles hold eight halves; the first supplies the starting value, which leaves changes
    // at i = 50, 100 and so on up to 350.
    EXPECT_EQ(changes, 7);
    for (int p : at)
        EXPECT_TRUE(p == 0 || p == 50) << p;
}
