// The swarm oscillator without the kernel: the chord crossfade law, the
// spacing ramp, the motion's detuning of sets A and B, the limit at half
// the rate, and the object's block ticking only the selected kind.
#include "externals/devices/modulators/blocks/pland/swarm_oscillator.h"
#include "externals/devices/modulators/swarm_oscillator.h"

#include "externals/dsp/fixed_seed.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace kelmara::blocks::pland;
using Sine = SwarmOscillator<SwarmOscType::Sine>;

bool same(const SwarmVec &a, const SwarmVec &b)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

TEST(SwarmOscillator, spacing_positions_crossfade_the_chords)
{
    const struct {
        float x;
        std::size_t a, b;
        float wa, wb;
    } rows[] = {{0.0f, 0, 1, 1, 0},   {0.5f, 4, 5, 1, 0},     {1.0f, 8, 8, 1, 0},   {0.125f, 0, 1, 0, 1},
                {0.0625f, 0, 1, 0.5f, 0.5f}, {0.3125f, 2, 3, 0.5f, 0.5f}, {0.875f, 6, 7, 0, 1}};
    for (const auto &r : rows) {
        Sine s(48000.0f);
        s.setChord(r.x);
        // The chord of a set with gain 0 does not sound; only compare where it does.
        for (int k = 0; k < 3; ++k) {
            if (r.wa > 0) {
                EXPECT_TRUE(same(s.chordA[k], getChords()[r.a][k])) << r.x << " bank " << k;
            }
            if (r.wb > 0) {
                EXPECT_TRUE(same(s.chordB[k], getChords()[r.b][k])) << r.x << " bank " << k;
            }
        }
        EXPECT_FLOAT_EQ(s.weightA[0], r.wa) << r.x;
        EXPECT_FLOAT_EQ(s.weightB[0], r.wb) << r.x;
    }
}

TEST(SwarmOscillator, spacing_ramps_in_ramp_length_minus_one_steps)
{
    Sine s(44100.0f);
    EXPECT_EQ(s.spacingRampLength, 220u);
    s.setSpacing(0.5f);
    for (int i = 0; i < 218; ++i)
        s.tick();
    EXPECT_LT(s.spacing.current, 0.5f);
    s.tick();
    EXPECT_EQ(s.spacing.current, 0.5f);
    EXPECT_TRUE(same(s.chordA[1], getChords()[4][1]));
    EXPECT_EQ(s.weightA[0], 1.0f);
}

TEST(SwarmOscillator, motion_zero_detunes_sets_a_and_b_oppositely_by_up_to_two_per_mille)
{
    // A fixed seed: with a random one the widest detune of the run is itself
    // random, and now and then stays under the bound it is checked against.
    ++kelmara::dsp::FixedSeedSingleton::getInstance();
    Sine s(48000.0f);
    --kelmara::dsp::FixedSeedSingleton::getInstance();
    s.setFrequency(100.0f);
    s.setMotion(0.0f);
    double widest = 0;
    for (int update = 0; update < 2000; ++update) {
        for (int i = 0; i < 32; ++i)
            s.tick();
        for (int k = 0; k < 3; ++k)
            for (int lane = 0; lane < 4; ++lane) {
                const double a = s.incrementA[k][lane] * 48000.0 / (100.0 * s.chordA[k][lane]) - 1;
                const double b = s.incrementB[k][lane] * 48000.0 / (100.0 * s.chordB[k][lane]) - 1;
                ASSERT_LE(std::fabs(a), 0.002 + 1e-6);
                ASSERT_NEAR(a, -b, 1e-5);
                widest = std::max(widest, std::fabs(a));
            }
    }
    EXPECT_GT(widest, 0.0015);
}

TEST(SwarmOscillator, voices_above_half_the_rate_are_held_there)
{
    Sine s(48000.0f);
    s.setFrequency(20000.0f);
    s.setChord(1.0f);
    s.tick();
    EXPECT_EQ(s.incrementA[1][3], 0.5f); // 15 times 20 kHz
    EXPECT_LE(s.incrementA[0][0], 0.5f);
    EXPECT_LT(s.incrementA[0][2], 0.5f); // a quarter of 20 kHz
}

// The waveforms as written out, in double: w(p, dt) of one voice.
double blep_ref(double t, double dt)
{
    double r = 0;
    if (t > 1 - dt)
        r += std::pow((t - 1 + dt) / dt, 2);
    if (t < dt)
        r -= std::pow(t / dt - 1, 2);
    return r;
}
double blamp_ref(double t, double dt)
{
    double r = 0;
    if (t > 1 - dt)
        r += std::pow((t - 1) / dt + 1, 3);
    if (t < dt)
        r -= std::pow(t / dt - 1, 3);
    return r;
}
double wrap_ref(double x) { return x - std::floor(x); }
double wave_ref(SwarmOscType kind, double p, double dt)
{
    const double fold = 1 - std::fabs(2 - std::fabs(4 * p - 3));
    switch (kind) {
    case SwarmOscType::Sine: {
        const double x = 1.5707963267948966 * fold;
        return x * (0.99999833 + x * x * (-0.16664949 + x * x * (0.008304825 - 0.00018284567 * x * x)));
    }
    case SwarmOscType::Triangle:
        return fold + 4.0 / 3.0 * dt * (blamp_ref(wrap_ref(p - 0.75), dt) - blamp_ref(wrap_ref(p - 0.25), dt));
    case SwarmOscType::Saw:
        return 2 * (p < 0.5 ? p : p - 1) - blep_ref(wrap_ref(p + 0.5), dt);
    case SwarmOscType::Square:
        return (p < 0.5 ? 1 : -1) + blep_ref(p, dt) - blep_ref(wrap_ref(p + 0.5), dt);
    }
    return 0;
}

// Each kind's output against the formulas, at a pitch high enough that
// the voices often sit within a step of an edge or corner.
template <SwarmOscType Kind> void check_waveform()
{
    SwarmOscillator<Kind> s(48000.0f);
    s.setFrequency(2500.0f);
    s.setMotion(0.5f);
    s.setChord(0.3f); // both sets sound
    s.tick();
    for (int i = 0; i < 4000; ++i) {
        const bool updating = s.updateTrigger.remaining == 1; // new increments before the waveforms
        double a = 0, b = 0;
        for (int k = 0; k < 3; ++k)
            for (int lane = 0; lane < 4; ++lane) {
                a += wave_ref(Kind, s.phaseA[k][lane], std::fabs(s.incrementA[k][lane]));
                b += wave_ref(Kind, s.phaseB[k][lane], std::fabs(s.incrementB[k][lane]));
            }
        const double expected = 0.28867513 * (s.weightA[0] * a + s.weightB[0] * b);
        const float got = s.tick();
        if (!updating) {
            ASSERT_NEAR(got, expected, 2e-5) << "kind " << static_cast<int>(Kind) << " sample " << i;
        }
    }
}

TEST(SwarmOscillator, each_kind_sounds_its_band_limited_waveform)
{
    check_waveform<SwarmOscType::Sine>();
    check_waveform<SwarmOscType::Triangle>();
    check_waveform<SwarmOscType::Saw>();
    check_waveform<SwarmOscType::Square>();
}

TEST(SwarmOscillator, frequency_zero_stands_still)
{
    SwarmOscillator<SwarmOscType::Saw> s(48000.0f);
    const float first = s.tick();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(s.tick(), first);
}

TEST(SwarmOscillator, only_the_selected_kind_ticks_and_a_kind_resumes_where_it_stood)
{
    // Fixed seeds: two objects' blocks start alike.
    ++kelmara::dsp::FixedSeedSingleton::getInstance();
    orv::kel::SwarmOscillator switched(48000.0f), steady(48000.0f);
    --kelmara::dsp::FixedSeedSingleton::getInstance();
    for (auto *o : {&switched, &steady}) {
        o->selected = 1;
        o->setFrequency(220.0);
        o->setMotion(0.3);
        o->setSpacing(0.4);
    }
    for (int i = 0; i < 500; ++i) {
        switched.tick();
        steady.tick();
    }
    switched.selected = 0; // the saw runs a while; the sine stands
    for (int i = 0; i < 700; ++i)
        switched.tick();
    switched.selected = 1;
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(switched.tick(), steady.tick()) << i;
}

} // namespace
