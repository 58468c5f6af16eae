/*
 * Checks the power-of-two approximation, the defaults of a new State, the setters that turn user
 * units into per-sample values, and the random source. Tests build a State at a given rate, call
 * setters on its parts and read the derived fields back, mostly through expectLanes, which looks
 * at all four lanes. Expected values for times come from factor, which itself uses fastExp2, so
 * the first test underpins the later ones.
 */
#include "externals/devices/veltra/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kelmara::blocks::veltra;
using kelmara::dsp::fastExp2;

namespace {

// The default tolerance of 0 asks for the exact float, so an expected value has to round the same
// way as the setter's result.
void expectLanes(const Vec4 &v, float expected, float tolerance = 0.0f)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(v[lane], expected, tolerance) << "lane " << lane;
}

// The per-sample factor of the time law, computed as the law is written.
float factor(float t, float rate) { return fastExp2((-6.90775919f / (t * rate)) * 1.44269502f); }

} // namespace

TEST(VeltraPowerOfTwo, follows_exp2_within_its_bound_and_is_exact_at_its_marks)
{
    // Runs from -126 to 126.9. The bound is relative because the results span some 76 powers of
    // ten.
    for (int k = -1260; k < 1270; ++k) {
        const float x = k * 0.1f;
        const double exact = std::exp2(double(x));
        ASSERT_NEAR(fastExp2(x), exact, 1e-4 * exact) << x;
    }
    EXPECT_EQ(fastExp2(0.0f), 1.0f);
    // 2^-127 is below the smallest normal float; from there down the result must be exactly zero.
    EXPECT_EQ(fastExp2(-127.0f), 0.0f);
    EXPECT_EQ(fastExp2(-200.0f), 0.0f);
    EXPECT_NEAR(fastExp2(1.0f), 2.0f, 2e-4);
    EXPECT_NEAR(fastExp2(-2.0f), 0.25f, 0.25e-4);
}

TEST(VeltraState, starts_silent_with_the_documented_settings)
{
    State s(48000.0f);
    EXPECT_EQ(s.sampleRate, 48000.0f);
    EXPECT_EQ(s.oscillator1.type, OscillatorTypes::Saw);
    expectLanes(s.oscillator1.ratio, 1.0f);
    expectLanes(s.oscillator1.shape, 0.5f);
    EXPECT_EQ(s.filter.type, FilterTypes::SallenKey);
    expectLanes(s.filter.lpFrequency, 1000.0f);
    expectLanes(s.filter.hpFrequency, 20.0f);
    for (const EnvelopeState *e : {&s.envelope1, &s.envelope2}) {
        EXPECT_EQ(e->sampleRate, 48000.0f);
        expectLanes(e->attackSamples, 0.0f);
        expectLanes(e->attackIncrement, 0.0f);
        expectLanes(e->decayCoefficient, 0.0f);
        expectLanes(e->releaseCoefficient, 0.0f);
        expectLanes(e->sustainLevel, 0.0f);
    }
    expectLanes(s.lfo.phaseIncrement, 1.0f / 48000.0f);
    EXPECT_FALSE(s.lfo.modeFlag);
    EXPECT_EQ(s.lfo.shape, LfoShapes::Sine);
    expectLanes(s.cyclingEnvelope.midPoint, 0.5f);
    EXPECT_EQ(s.mixer.noiseGainSetting, 0.0f);
    // The sources are switched on, so the silence comes from the gains alone. A noise gain of
    // exactly 0 lasts only until one of the noise setters runs.
    expectLanes(s.mixer.oscillator1Gain, 0.0f);
    expectLanes(s.mixer.oscillator2Gain, 0.0f);
    expectLanes(s.mixer.noiseGain, 0.0f);
    EXPECT_TRUE(s.mixer.oscillator1On && s.mixer.oscillator2On && s.mixer.noiseOn);
    // The range is held in octaves: 5 semitones are 5 / 12, and setting 12 gives 1.
    EXPECT_FLOAT_EQ(s.global.pitchBendRange, 5.0f / 12.0f);
    EXPECT_TRUE(s.global.notePitchBend);
    expectLanes(s.global.postFilterClippingThreshold, 1.0f);
    expectLanes(s.global.glideCoefficient, 1.0f);
    EXPECT_EQ(s.oscillator1ShapeModSource, ModulationSources::Lfo);
    EXPECT_EQ(s.lfoModSource, ModulationSources::Envelope2);
    EXPECT_EQ(s.oscillatorsModSources[1], ModulationSources::Envelope2);
    for (const auto &slot : s.modulationMatrix)
        EXPECT_EQ(slot.target, ModMatrixModulationTarget::None);
}

TEST(VeltraState, setters_convert_their_units_once)
{
    State s(48000.0f);
    s.oscillator2.setDetune(12.0f);
    // Twelve semitones double the frequency; the tolerance is the relative bound of 1e-4 applied
    // to 2.
    expectLanes(s.oscillator2.ratio, 2.0f, 2e-4f);
    s.oscillator1.setOctave(-2);
    expectLanes(s.oscillator1.ratio, 0.25f, 0.25e-4f);
    s.global.setPitchBendRange(12.0f);
    EXPECT_EQ(s.global.pitchBendRange, 1.0f);
    s.global.setTranspose(-12);
    expectLanes(s.global.transposeRatio, 0.5f, 0.5e-4f);

    s.envelope1.setAttackTime(0.0f);
    // A time of 0 becomes one sample, which keeps the increment, 1 / attackSamples, finite.
    expectLanes(s.envelope1.attackSamples, 1.0f);
    expectLanes(s.envelope1.attackIncrement, 1.0f);
    s.envelope1.setAttackTime(0.01f);
    expectLanes(s.envelope1.attackSamples, 480.0f);
    expectLanes(s.envelope1.attackIncrement, 1.0f / 480.0f);

    struct Case {
        float seconds;
    } times[] = {{0.001f}, {0.1f}, {1.0f}, {5.0f}};
    for (const Case &c : times) {
        s.envelope2.setDecayTime(c.seconds);
        s.envelope2.setReleaseTime(c.seconds);
        // Over t * rate samples the factor multiplies up to 0.001, since e^-6.90776 = 0.001; 0.1 s
        // is 4800 samples and a coefficient near 0.00144. An expected value from std::exp2 could
        // miss, because an error of 1e-4 in a factor close to 1 is 7% of so small a coefficient.
        expectLanes(s.envelope2.decayCoefficient, 1.0f - factor(c.seconds, 48000.0f));
        expectLanes(s.envelope2.releaseCoefficient, 1.0f - factor(c.seconds, 48000.0f));
    }
    s.envelope2.setReleaseTime(0.0f);
    expectLanes(s.envelope2.releaseCoefficient, 1.0f);

    s.lfo.setSpeedForFrequencyMode(6.0f);
    expectLanes(s.lfo.phaseIncrement, 6.0f / 48000.0f);
    EXPECT_FALSE(s.lfo.modeFlag);
}

TEST(VeltraState, glide_applies_its_time_only_while_enabled)
{
    State s(48000.0f);
    s.global.setGlideTime(0.5f);
    // A time set while glide is off is remembered but not applied; enabling glide then gives the
    // coefficient for 0.5 s without another setGlideTime.
    expectLanes(s.global.glideCoefficient, 1.0f);
    s.global.enableGlide(true);
    expectLanes(s.global.glideCoefficient, 1.0f - factor(0.5f, 48000.0f));
    s.global.setGlideTime(0.0f);
    expectLanes(s.global.glideCoefficient, 1.0f);
    s.global.setGlideTime(0.2f);
    expectLanes(s.global.glideCoefficient, 1.0f - factor(0.2f, 48000.0f));
    s.global.enableGlide(false);
    expectLanes(s.global.glideCoefficient, 1.0f);
}

TEST(VeltraState, noise_keeps_a_floor_of_its_scale_once_set)
{
    struct Case {
        float rate;
        float scale;
    } cases[] = {{48000.0f, 0.256672025f}, {96000.0f, 0.36299f}};
    for (const Case &c : cases) {
        State s(c.rate);
        // Doubling the rate raises the scale by the square root of 2: 0.25667 * 1.41421 = 0.36299.
        EXPECT_NEAR(s.mixer.noiseScale, c.scale, 1e-5f);
        s.mixer.enableNoise(false);
        expectLanes(s.mixer.noiseGain, 0.0001f * s.mixer.noiseScale);
        // The 0.5 set while noise is off leaves the gain on its floor, but it is kept and takes
        // effect once noise is enabled.
        s.mixer.setNoiseGain(0.5f);
        expectLanes(s.mixer.noiseGain, 0.0001f * s.mixer.noiseScale);
        s.mixer.enableNoise(true);
        expectLanes(s.mixer.noiseGain, 0.5f * s.mixer.noiseScale);
        s.mixer.setNoiseGain(0.0f);
        expectLanes(s.mixer.noiseGain, 0.0001f * s.mixer.noiseScale);
    }
}

TEST(VeltraRandomState, draws_canonical_doubles_from_its_seed_and_replays_them)
{
    State s(48000.0f);
    std::mt19937 reference(s.random.seed);
    for (int draw = 0; draw < 50; ++draw) {
        const Vec4 v = s.random.tick();
        for (int lane = 0; lane < 4; ++lane) {
            // Each lane takes two 32-bit draws, low word first, in lane order. They need separate
            // statements, because C++ does not fix the order of two calls within one sum.
            const double first = reference();
            const double second = reference();
            // The 64-bit value is scaled to the range 0 to 1 and then to -1 to 1: a second draw of
            // 2^31 with a first of 0 gives u = 0.5 and a result of 0.
            const auto u = static_cast<float>((first + second * 0x1p32) * 0x1p-64);
            ASSERT_EQ(v[lane], 2.0f * (u - 0.5f)) << draw;
            ASSERT_GE(v[lane], -1.0f);
            ASSERT_LT(v[lane], 1.0f);
        }
    }
    // After 400 draws the source is far from its start, so equal results show that reset goes back
    // to the same point each time.
    s.random.reset();
    const Vec4 a = s.random.tick();
    s.random.reset();
    const Vec4 b = s.random.tick();
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(a[lane], b[lane]);
}
