// The plinkex oscillator block: the parameter laws, the linear resampler's
// first sample and its one missing internal sample a second, restarts that
// leave the kick's phase running, reset, and the steady resting pitch.
#include "externals/devices/voice/blocks/devices/pland/plinkex.h"
#include "tests/externals/devices/voice/voice_blocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelmara::blocks::pland::PlinkexOscillator;
using voice_test::play;

PlinkexOscillator make(float rate, float f, float pitch, float amount)
{
    PlinkexOscillator o(rate);
    o.setTriggerFrequency(f);
    o.setBasePitch(pitch);
    o.setEnvelopeAmount(amount);
    return o;
}

TEST(Plinkex, parameters_set_the_kick)
{
    const struct {
        float pitch, amount, base, damping, shape, decay, depth;
    } rows[] = {{0, 0, 20, 0.5f, -0.5f, 0.1f, 100}, {1, 1, 100, 1 / 3.35f, -1, 0.02f, 240},
                {0.5f, 0.5f, 60, 1 / 2.675f, -0.75f, 0.08f, 170}};
    for (const auto &r : rows) {
        const auto o = make(48000, 10, r.pitch, r.amount);
        EXPECT_NEAR(o.kick.baseFrequency, r.base, 1e-4);
        EXPECT_NEAR(o.kick.damping, r.damping, 1e-6);
        EXPECT_NEAR(o.kick.rampShape, r.shape, 1e-6);
        EXPECT_NEAR(o.kick.decayTime, r.decay, 1e-6);
        EXPECT_NEAR(o.kick.rampDepth, r.depth, 1e-4);
        // Fixed by the device: drive 1 and a quarter of the noise scale.
        EXPECT_EQ(o.kick.drive, 1.0f);
        EXPECT_NEAR(o.kick.noiseGain, 0.25f, 1e-6);
    }
    // The trigger is capped at half the internal rate (at most 44100 Hz).
    EXPECT_FLOAT_EQ(make(32000, 20500, 0, 0).triggerIncrement, 0.5f);
    EXPECT_FLOAT_EQ(make(96000, 441, 0, 0).triggerIncrement, 0.01f);
}

TEST(Plinkex, the_resampler_starts_at_zero_and_skips_one_internal_sample_a_second)
{
    voice_test::FixedSeed seed;
    // Without restarts the construction sweep counts the kick's samples.
    auto o = make(44100, 0, 0.5f, 0.5f);
    EXPECT_EQ(o.kick.remaining, 44100u);
    EXPECT_EQ(o.tick(), 0.0f);
    EXPECT_EQ(o.kick.remaining, 44100u);
    for (int i = 1; i < 44100; ++i)
        o.tick();
    EXPECT_EQ(o.kick.remaining, 1u);
    // Above 44100 Hz the internal samples are spread over the host's.
    auto fast = make(96000, 0, 0.5f, 0.5f);
    EXPECT_NEAR(fast.resampleIncrement, 44099.0 / 96000.0, 1e-7);
    play(fast, 96000);
    EXPECT_LE(fast.kick.remaining, 2u);
}

TEST(Plinkex, restarts_keep_the_phase_and_sweep_within_the_decay)
{
    voice_test::FixedSeed seed;
    auto o = make(44100, 10, 0, 1);
    // Run out the construction sweep, then wait for a restart.
    play(o, 44100);
    float phase = 0;
    bool restarted = false;
    for (int i = 0; i < 4410 && !restarted; ++i) {
        const float before = o.triggerPhase;
        phase = o.kick.phase;
        o.tickAudio();
        restarted = o.triggerPhase < before;
    }
    ASSERT_TRUE(restarted);
    // 20 ms at 44.1 kHz, counted from the restart's own kick sample.
    EXPECT_EQ(o.kick.remaining, 882u - 1);
    // The restart's sample ran at 240 x 20 Hz from the phase before it.
    EXPECT_NEAR(o.kick.phase, std::fmod(phase + 4800.0f / 44100.0f, 1.0f), 1e-5);
}

TEST(Plinkex, reset_restarts_the_voice_but_keeps_the_resampler_samples)
{
    voice_test::FixedSeed seed;
    auto o = make(44100, 100, 0.3f, 0.2f);
    play(o, 1234);
    const float previous = o.previousSample, current = o.currentSample;
    o.reset();
    EXPECT_EQ(o.kick.phase, 0.0f);
    EXPECT_EQ(o.kick.s1, 0.0f);
    EXPECT_EQ(o.kick.s2, 0.0f);
    EXPECT_EQ(o.triggerPhase, 0.0f);
    EXPECT_EQ(o.resamplePhase, 0.0f);
    EXPECT_EQ(o.previousSample, previous);
    EXPECT_EQ(o.currentSample, current);
    EXPECT_EQ(o.kick.remaining, static_cast<std::uint64_t>((0.1f - 0.08f * 0.04f) * 44100));
}

TEST(Plinkex, without_triggers_it_settles_on_the_resting_pitch)
{
    voice_test::FixedSeed seed;
    for (float rate : {44100.0f, 96000.0f}) {
        auto o = make(rate, 0, 0.5f, 0);
        play(o, static_cast<std::size_t>(rate));
        const auto y = play(o, static_cast<std::size_t>(rate / 5));
        EXPECT_NEAR(voice_test::strongest(y, 30, 200, 0.5, rate), 60, 1) << rate;
    }
}

} // namespace
