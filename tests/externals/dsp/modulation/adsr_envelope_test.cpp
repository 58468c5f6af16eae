/*
 * Plays a float envelope tick by tick and compares what comes out with values worked out by hand.
 * The helpers build an envelope with levels 0, 1, 0.5 and 0 at 1000 Hz, collect a run of ticks and
 * compare it within 1e-6. The fields are set first, then gateOn or triggerStage starts the
 * envelope, then it is ticked; stage, remaining count and level carry over from one tick to the
 * next, so the order of calls within a test matters.
 */
#include "externals/dsp/modulation/adsr_envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kelmara::blocks::AdsrEnvelope;
using kelmara::blocks::EnvelopeLoopMode;
using Envelope = AdsrEnvelope<float>;
using Stage = Envelope::Stage;

namespace {

// Times in samples at a rate of 1000 Hz.
Envelope make(float delay, float attack, float decay, float release, EnvelopeLoopMode mode = EnvelopeLoopMode::None)
{
    Envelope e;
    e.sampleRate = 1000;
    e.delayTime = delay / 1000;
    e.attackTime = attack / 1000;
    e.decayTime = decay / 1000;
    e.releaseTime = release / 1000;
    e.initialLevel = 0;
    e.peakLevel = 1;
    e.sustainLevel = 0.5f;
    e.finalLevel = 0;
    e.loopMode = mode;
    return e;
}

std::vector<float> run(Envelope &e, int samples)
{
    std::vector<float> out;
    for (int i = 0; i < samples; ++i)
        out.push_back(e.tick());
    return out;
}

void expectNear(const std::vector<float> &actual, const std::vector<double> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
}

} // namespace

TEST(AdsrEnvelope, counts_whole_samples_of_each_stage_and_at_least_one)
{
    struct Case {
        float time;
        std::size_t samples;
    } cases[] = {
        {0.01f, 480}, {0.0001f, 4}, {0, 1}, {1e-6f, 1}, {-1, 1},
        {std::numeric_limits<float>::quiet_NaN(), 1}, {1e30f, std::size_t{1} << 63},
        {std::numeric_limits<float>::infinity(), std::size_t{1} << 63},
    };
    // 0.0001 s at 48 kHz is 4.8 samples and counts as 4: the fraction is cut off. Zero, tiny,
    // negative and NaN times still give one sample, and a huge or infinite time stops at 2^63
    // instead of overflowing the count.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        Envelope e;
        e.sampleRate = 48000;
        e.decayTime = c.time;
        e.triggerStage(Stage::Decay);
        EXPECT_EQ(e.remaining, c.samples);
    }
}

TEST(AdsrEnvelope, outputs_the_position_before_each_step_through_its_stages)
{
    auto e = make(2, 4, 2, 4);
    e.gateOn();
    EXPECT_TRUE(e.gate);
    EXPECT_EQ(e.stage, Stage::Delay);
    // Delay 2 at 0; attack 4 from 0 (its first step at once: it follows the
    // delay); decay 2 from 1 to 0.5; sustain.
    expectNear(run(e, 9), {0, 0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.5});
    EXPECT_EQ(e.stage, Stage::Sustain);
    // Release takes its first step at once: 4 samples from 0.5 to 0.
    e.triggerStage(Stage::Release);
    expectNear(run(e, 5), {0.375, 0.25, 0.125, 0, 0});
    EXPECT_EQ(e.stage, Stage::End);
}

TEST(AdsrEnvelope, with_no_times_goes_straight_to_the_stage_after_the_decay)
{
    struct Case {
        EnvelopeLoopMode mode;
        Stage stage;
    } cases[] = {{EnvelopeLoopMode::None, Stage::Sustain},
                 {EnvelopeLoopMode::OneShot, Stage::AutoRelease},
                 {EnvelopeLoopMode::Loop, Stage::AutoRelease},
                 {EnvelopeLoopMode::AttackDecayLoop, Stage::Attack},
                 {EnvelopeLoopMode(9), Stage::End}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // gateOn alone passes through the zero-length stages, with no tick in between. In the
        // attack-decay loop it comes to rest at the attack, so a cycle without length does not
        // keep it going round.
        auto e = make(0, 0, 0, 0, c.mode);
        e.gateOn();
        EXPECT_EQ(e.stage, c.stage);
    }
    auto e = make(0, 0, 0, 0);
    e.gateOn();
    expectNear(run(e, 3), {0.5, 0.5, 0.5});
    // An unknown mode that gets to decay releases after it.
    auto odd = make(0, 0, 2, 2, EnvelopeLoopMode(9));
    odd.gateOn();
    // The stage changes within the decay's second tick, so no third one is needed to see the
    // release.
    run(odd, 2);
    EXPECT_EQ(odd.stage, Stage::Release);
}

TEST(AdsrEnvelope, starts_an_attack_during_a_release_from_the_current_level)
{
    auto e = make(0, 4, 2, 8);
    e.gateOn();
    run(e, 8);
    e.triggerStage(Stage::Release);
    run(e, 3);
    const float level = e.output;
    e.gateOn();
    EXPECT_EQ(e.stage, Stage::Attack);
    const float first = e.tick();
    // The attack spans from the current level to the peak in 4 samples and takes its first step at
    // once: a level of 0.3 would give 0.3 + 0.7 / 4 = 0.475.
    EXPECT_NEAR(first, level + (1 - level) / 4, 1e-6);
}

TEST(AdsrEnvelope, cycles_attack_and_decay_restarting_each_attack_from_the_initial_level)
{
    auto e = make(0, 3, 3, 4, EnvelopeLoopMode::AttackDecayLoop);
    e.initialLevel = 0.2f;
    e.gateOn();
    // Three samples up from 0.2 and three down from 1: about 0.2, 0.467, 0.733, 1, 0.833, 0.667.
    // The next cycle then jumps back to 0.2 without showing the sustain level of 0.5.
    const std::vector<double> cycle = {0.2, 0.2 + 0.8 / 3, 0.2 + 1.6 / 3, 1, 1 - 0.5 / 3, 1 - 1.0 / 3};
    for (int c = 0; c < 4; ++c)
        expectNear(run(e, 6), cycle);
}

TEST(AdsrEnvelope, one_shot_ends_by_itself_and_calls_back_once)
{
    auto e = make(0, 2, 2, 2, EnvelopeLoopMode::OneShot);
    int ends = 0;
    int *count = &ends;
    e.endCallback = [count] { ++*count; };
    e.gateOn();
    // Nothing releases the envelope here: it passes 0.5 without holding it and falls to 0 in two
    // more samples.
    expectNear(run(e, 8), {0, 0.5, 1, 0.75, 0.5, 0.25, 0, 0});
    EXPECT_EQ(e.stage, Stage::End);
    run(e, 100);
    EXPECT_EQ(ends, 1);
}

TEST(AdsrEnvelope, loop_restarts_from_the_initial_level_after_the_automatic_release)
{
    auto e = make(1, 2, 2, 2, EnvelopeLoopMode::Loop);
    e.initialLevel = 0.1f;
    e.gateOn();
    // Delay 1, attack 2 (after the delay: first step at once), decay 2,
    // auto-release 2, then the delay again.
    const std::vector<double> cycle = {0.1, 0.55, 1, 0.75, 0.5, 0.25};
    for (int c = 0; c < 3; ++c)
        expectNear(run(e, 6), cycle);
}

TEST(AdsrEnvelope, bends_its_segments_by_slope_and_curvature_unless_linear)
{
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        auto e = make(0, 100, 1, 1);
        e.attackSlope = 1;
        e.curvature = 2;
        e.linear = linear;
        e.gateOn();
        const auto out = run(e, 100);
        for (int i = 0; i < 100; ++i) {
            const double x = i / 100.0, k = -2;
            // Slope 1 and curvature 2 give k = -2, which lifts the middle of the rise: at x = 0.5
            // the value is about 0.731 instead of 0.5. With linear set, the same slope and
            // curvature have no effect.
            const double expected = linear ? x : (std::exp(k * x) - 1) / (std::exp(k) - 1);
            ASSERT_NEAR(out[i], expected, 1e-4) << i;
        }
    }
    auto flat = make(0, 4, 1, 1);
    // As k nears 0 the curve's formula tends to 0 / 0, hence the straight path for tiny slopes.
    flat.attackSlope = 0.0001f; // below the curve threshold: straight
    flat.gateOn();
    expectNear(run(flat, 4), {0, 0.25, 0.5, 0.75});
}
