// The phaser's modulation: its construction, the setters' rules for both
// LFOs, the follower's coefficients, and each sample's value against the
// sources combined here.
#include "externals/dsp/blocks/phaser/phaser_modulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace kelmara::blocks;
using phaser::PhaserModulation;
using Pair = kelmara::dsp::StereoPair<float>;
// Sets up a modulation source, ticks it and compares its public state and its output with values
// computed here. Two LFOs and an envelope follower, fed by the stereo input, are summed into the
// first two lanes of a vector, one lane per channel. Setters that touch phases act at once on the
// running state, so several checks read the phases straight after the call, with no tick between.
// The fields for amount, blend and switches are written directly and take part in the next tick.
constexpr float rate = 48000.0f;

// Triangle over one cycle, starting at 0: p = 0.25 gives 1, 0.5 gives 0 and 0.75 gives -1.
float tri(float p) { return 1.0f - std::fabs(2.0f - std::fabs(4.0f * p - 3.0f)); }

TEST(phaser_modulation, starts_with_a_1_hz_sine_and_the_follower_at_rest)
{
    PhaserModulation m(rate);
    EXPECT_EQ(m.lfo.rate, 1.0f);
    EXPECT_EQ(m.lfo.shape, 0);
    EXPECT_FALSE(m.lfo.spinEnabled);
    EXPECT_EQ(m.lfo.increment.left, 1.0f / rate);
    // At 0 Hz the second LFO has a zero increment and stands still until a frequency is set.
    EXPECT_EQ(m.lfo2Frequency, 0.0f);
    EXPECT_EQ(m.lfo2Increment.left, 0.0f);
    EXPECT_EQ(m.lfoAmount, 1.0f);
    EXPECT_EQ(m.lfoBlend, 0.0f);
    EXPECT_TRUE(m.envelopeOn);
    EXPECT_EQ(m.envelope.attackTime.left, 0.0001f);
    EXPECT_EQ(m.envelope.releaseTime.right, 0.2f);
    EXPECT_EQ(m.envelope.state.left, 0.0f);
    EXPECT_NEAR(m.lfo.squareCoefficient, 1.309e-5, 1e-8);
}

TEST(phaser_modulation, phase_offset_is_in_degrees_for_both_lfos)
{
    PhaserModulation m(rate);
    m.setFrequencies({3.0f, 2.0f});
    // Moves both LFOs off their starting phases at different speeds, so the offset has to be laid
    // on the current left phase: 90 degrees is a quarter of a cycle, 0.25.
    for (int i = 0; i < 777; ++i)
        m.tick({0.0f, 0.0f});
    m.setPhaseOffset(90.0f);
    auto wrap = [](float v) { return v >= 1.0f ? v - 1.0f : v; };
    EXPECT_EQ(m.lfo.phase.right, wrap(m.lfo.phase.left + 0.25f));
    EXPECT_EQ(m.lfo2Phase.right, wrap(m.lfo2Phase.left + 0.25f));
    EXPECT_EQ(m.lfo2Increment.right, 2.0f / rate);
    // Spin with amount 0: the offset is ignored, both channels in phase.
    m.setSpin(true);
    EXPECT_EQ(m.lfo.phase.right, m.lfo.phase.left);
    EXPECT_EQ(m.lfo2Phase.right, m.lfo2Phase.left);
    // A spin amount detunes LFO 1 only.
    m.setSpinAmount(0.5f);
    // The right channel runs at the left's rate times 1 + amount, here 4.5 Hz against 3 Hz.
    EXPECT_EQ(m.lfo.increment.right, 3.0f * 1.5f / rate);
    EXPECT_EQ(m.lfo2Increment.right, m.lfo2Increment.left);
    // In 500 samples the left phase moves by about 0.031 and the right by about 0.047, enough to
    // tell them apart.
    for (int i = 0; i < 500; ++i)
        m.tick({0.0f, 0.0f});
    EXPECT_NE(m.lfo.phase.right, m.lfo.phase.left);
    // Back to 0: the right phase snaps to the left.
    m.setSpinAmount(0.0f);
    EXPECT_EQ(m.lfo.phase.right, m.lfo.phase.left);
    EXPECT_EQ(m.lfo.increment.right, m.lfo.increment.left);
}

TEST(phaser_modulation, follower_times_use_the_one_pole_rule)
{
    const struct {
        float seconds;
    } rows[] = {{0.006f}, {0.0001f}, {0.4f}, {0.0f}};
    for (const auto &r : rows) {
        PhaserModulation m(rate);
        m.setEnvelopeAttack(r.seconds);
        m.setEnvelopeRelease(r.seconds);
        // 1.442695 is 1 / ln 2, so this equals 1 - exp(-1 / n) with n the time in samples. For
        // 0.006 s, n is 288 and the coefficient about 0.0035. The floor on n avoids a division by
        // zero.
        const float want = 1.0f - kelmara::dsp::fastExp2(-1.442695f / std::max(1e-6f, r.seconds * rate));
        EXPECT_NEAR(m.envelope.attackCoefficient.left, want, 2e-7) << r.seconds;
        EXPECT_NEAR(m.envelope.releaseCoefficient.right, want, 2e-7) << r.seconds;
        if (r.seconds == 0.0f) {
            // With time 0 the power of two vanishes and the coefficient is exactly 1, so the
            // follower takes over the rectified input in one tick: -0.7 becomes 0.7.
            EXPECT_EQ(m.envelope.attackCoefficient.left, 1.0f);
            m.tick({-0.7f, 0.3f});
            EXPECT_EQ(m.envelope.state.left, 0.7f);
            EXPECT_EQ(m.envelope.state.right, 0.3f);
        }
    }
}

// Each sample against LFO 1 run beside it, LFO 2's triangle from phases
// stepped here and a follower written here.
TEST(phaser_modulation, each_sample_combines_the_lfos_and_the_envelope)
{
    const struct {
        float amount, blend, envelopeAmount;
        bool envelopeOn, flanger;
        int waveform;
    } rows[] = {
        {1.0f, 0.0f, 0.0f, true, false, 1},  {0.5f, 1.0f, 0.0f, true, false, 0},
        {0.7f, 0.3f, 0.5f, true, false, 5},  {1.0f, 0.5f, -1.0f, false, false, 7},
        {0.8f, 0.2f, 0.25f, true, true, 2},  {0.0f, 0.0f, 1.0f, true, false, 1},
        {1.0f, 0.4f, 0.0f, true, false, 8},  {0.6f, 0.0f, 0.1f, true, true, 9},
    };
    for (const auto &r : rows) {
        PhaserModulation m(rate);
        m.lfoAmount = r.amount;
        m.lfoBlend = r.blend;
        m.envelopeAmount = r.envelopeAmount;
        m.envelopeOn = r.envelopeOn;
        m.flangerOffset = r.flanger;
        m.setWaveform(static_cast<StereoLfoWaveform>(r.waveform));
        m.setFrequencies({7.0f, 5.0f});
        m.setPhaseOffset(180.0f);
        m.setEnvelopeAttack(0.001f);
        m.setEnvelopeRelease(0.05f);

        // Copied after the last setter; an earlier copy would miss the waveform, the frequency or
        // the phase offset and drift from the source under test.
        StereoLfo<float> lfo = m.lfo; // the same state from here on
        const float attack = m.envelope.attackCoefficient.left, release = m.envelope.releaseCoefficient.left;
        float level[2] = {0, 0}, p2[2] = {m.lfo2Phase.left, m.lfo2Phase.right};
        for (int i = 0; i < 20000; ++i) {
            const float x[2] = {0.8f * std::sin(0.001f * i), 0.3f * std::cos(0.0007f * i)};
            const phaser::Vec4 got = m.tick({x[0], x[1]});
            const Pair l = lfo.tick();
            const float l1[2] = {l.left, l.right};
            for (int c = 0; c < 2; ++c) {
                const float a = std::fabs(x[c]);
                // The coefficient is chosen per channel and per sample by comparing with the
                // previous level, so one channel can rise while the other falls.
                const float w = a > level[c] ? attack : release;
                level[c] = (1 - w) * level[c] + w * a;
                // The triangle is read before its phase advances; the other order would put the
                // expected value one sample ahead.
                const float t = tri(p2[c]);
                p2[c] += 5.0f / rate;
                if (p2[c] >= 1.0f)
                    p2[c] -= 1.0f;
                const float e = r.envelopeOn ? 4 * r.envelopeAmount : 0;
                // The flanger's offset of 1 sits inside the LFO amount: at amount 0.8 it adds 0.8.
                // The envelope stays outside that amount, with a gain of 4, so it still acts in
                // the row where the amount is 0.
                const float want = e * level[c] + r.amount * ((r.flanger ? 1 : 0) + (1 - r.blend) * l1[c] + r.blend * t);
                ASSERT_NEAR(got[c], want, 2e-5) << "waveform " << r.waveform << " channel " << c << " at " << i;
            }
            ASSERT_EQ(got[2], 0.0f);
            ASSERT_EQ(got[3], 0.0f);
        }
    }
}

TEST(phaser_modulation, the_follower_runs_while_switched_off)
{
    PhaserModulation m(rate);
    m.lfoAmount = 0.0f;
    // The gain of 4 turns 0.25 into 1, so the output is the follower's level itself.
    m.envelopeAmount = 0.25f;
    m.envelopeOn = false;
    // 4800 samples are 0.1 s, a thousand times the starting attack of 0.0001 s, so the hidden
    // level has settled near 0.5.
    for (int i = 0; i < 4800; ++i)
        EXPECT_EQ(m.tick({0.5f, 0.5f})[0], 0.0f);
    m.envelopeOn = true;
    const float level = m.envelope.state.left;
    EXPECT_GT(level, 0.49f);
    EXPECT_NEAR(m.tick({0.5f, 0.5f})[0], 1.0f * 0.5f, 1e-4);
}

} // namespace
