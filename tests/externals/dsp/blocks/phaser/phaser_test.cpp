// The phaser-flanger block: construction, spread, modes and reset, and
// each mode's sample against the safe-bass split, the warmth stage and the
// mix computed here in double around the block's own cores.
#include "externals/dsp/blocks/phaser/phaser.h"

#include "externals/dsp/fast_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks;
using namespace kelmara::blocks::phaser;
using Pair = kelmara::dsp::StereoPair<float>;
// Runs the whole block against a model that shares its cores and modulation but computes the
// surrounding steps in double. The input drives the modulation at full bandwidth, then is split at
// the safe-bass frequency; the high part goes through the core of the current mode and the warmth
// stage, and the low part is added back before the mix with the dry input. Both sides keep filter,
// delay and LFO states, so they must start fresh with equal settings and be ticked once per input.
// Smaller tests cover spread, mode changes, reset and the dry path.
constexpr double pi = std::numbers::pi;
constexpr float rate = 48000.0f;

// The channels differ in shape and frequency, so swapped or shared channel states show up.
Pair input(int i) { return {0.6f * std::sin(0.02f * i) + 0.2f * std::sin(0.7f * i), 0.4f * std::cos(0.011f * i)}; }

TEST(phaser_block, spread_sets_the_q_piecewise)
{
    // Two straight lines meet at spread 0.5: below it Q is 2 - 3 * spread, so 0.25 gives 1.25;
    // above it Q falls by 0.8 per unit, so 0.75 gives 0.5 - 0.2 = 0.3.
    const struct {
        float spread, q;
    } rows[] = {{0.0f, 2.0f}, {0.25f, 1.25f}, {0.5f, 0.5f}, {0.75f, 0.3f}, {1.0f, 0.1f}};
    for (const auto &r : rows) {
        Phaser p(rate);
        p.setSpread(r.spread);
        EXPECT_FLOAT_EQ(p.allpassCore().qualityFactor()[1], r.q) << r.spread;
    }
}

TEST(phaser_block, mix_0_gives_the_input_exactly)
{
    for (const auto mode : {PhaserFlangerMode::phaser, PhaserFlangerMode::flanger, PhaserFlangerMode::doubler}) {
        Phaser p(rate);
        p.setMode(mode);
        // Warmth and feedback are left on so the wet path carries a real signal; equality to the
        // last bit then shows that none of it reaches the output.
        p.setDryWet(0.0f);
        p.setWarmthBlend(0.7f);
        p.setFeedback(0.8f);
        for (int i = 0; i < 3000; ++i) {
            const Pair x = input(i);
            const Pair y = p.tick(x);
            ASSERT_EQ(y.left, x.left) << i;
            ASSERT_EQ(y.right, x.right) << i;
        }
    }
}

TEST(phaser_block, mode_changes_clear_and_set_the_flanger_offset)
{
    Phaser p(rate);
    EXPECT_EQ(p.mode(), PhaserFlangerMode::phaser);
    EXPECT_FALSE(p.modulationSource().flangerOffset);
    p.setMode(PhaserFlangerMode::flanger);
    EXPECT_TRUE(p.modulationSource().flangerOffset);
    p.setFlangerDelayTime(0.001f);
    for (int i = 0; i < 100; ++i)
        p.tick({1.0f, 1.0f});
    // Reads a stored frame directly, without a tick, so the check does not write to the line or
    // move the modulation.
    const auto held = [&] { return p.delayCore().delayLine().read(5)[0]; };
    ASSERT_NE(held(), 0.0f);
    p.setMode(PhaserFlangerMode::flanger); // the same: nothing happens
    EXPECT_NE(held(), 0.0f);
    p.setMode(PhaserFlangerMode::doubler);
    EXPECT_EQ(held(), 0.0f);
    EXPECT_FALSE(p.modulationSource().flangerOffset);
}

TEST(phaser_block, reset_leaves_the_lfos_and_the_envelope_running)
{
    Phaser p(rate);
    p.invertWetSignal(false);
    p.setModulationFrequencies({3.0f, 2.0f});
    for (int i = 0; i < 1000; ++i)
        p.tick(input(i));
    // A copy, because the source goes on living inside the block; the reference taken after the
    // reset is then compared with these frozen values.
    const PhaserModulation before = p.modulationSource();
    p.reset();
    const PhaserModulation &after = p.modulationSource();
    EXPECT_EQ(after.lfo.phase.left, before.lfo.phase.left);
    EXPECT_EQ(after.lfo2Phase.right, before.lfo2Phase.right);
    EXPECT_EQ(after.envelope.state.left, before.envelope.state.left);
    for (std::size_t j = 0; j < PhaserCore::maxStages; ++j)
        EXPECT_EQ(p.allpassCore().stage(j).s1[0], 0.0f);
    EXPECT_EQ(p.mode(), PhaserFlangerMode::phaser);
}

// One row of the comparison, filled by position, so the order of the fields matters. bass is in
// Hz, amount scales the LFOs, and the remaining levels are plain factors.
struct Settings {
    PhaserFlangerMode mode;
    float warmth, mix, feedback, bass, amount;
    bool invert;
};

// The block's sample for the same cores and modulation, with the split,
// the warmth stage and the mix in double.
struct Reference {
    explicit Reference(const Settings &s) : s(s), core(rate), delay(rate), modulation(rate)
    {
        // Four stages and Q 0.5 mirror the block's stage count and its spread of 0.5 in the test.
        // The centre is left at its starting value on both sides.
        core.setAllpassNumber(4);
        core.setQ(Vec4(0.5f));
        core.setFeedback(Vec4(s.feedback));
        core.invertWetSignal(s.invert);
        delay.setFeedback(Vec4(s.feedback));
        delay.invertWetSignal(s.invert);
        // 120 samples for the flanger and 3840 for the doubler. The phaser never reads this delay.
        delay.setDelayTimeInSamples(Vec4(s.mode == PhaserFlangerMode::flanger ? 0.0025f * rate : 0.08f * rate));
        modulation.flangerOffset = s.mode == PhaserFlangerMode::flanger;
        modulation.lfoAmount = s.amount;
        modulation.setFrequencies({2.0f, 2.0f});
        modulation.setPhaseOffset(180.0f);
        // The library's one-pole rule, checked against about 30 Hz below.
        doublerCoefficient = kelmara::dsp::onePoleCoefficient(0.005305165f, rate);
        // The time 0.005305165 s is 1 / (2 pi 30), which ties the library's coefficient to a 30 Hz
        // corner.
        EXPECT_NEAR(doublerCoefficient, 1.0 - std::exp(-2 * pi * 30 / rate), 1e-5);
    }

    Pair tick(const Pair &in)
    {
        const double x[2] = {in.left, in.right};
        // Ticked once per sample with the unsplit input, so the envelope follower also hears the
        // bass that the cores do not get.
        const Vec4 m = modulation.tick(in);
        double low[2], high[2];
        // Trapezoidal one-pole low-pass with the corner prewarped by the tangent. The state moves
        // by 2 * v, and the high part is the remainder, so the two bands add up to the input
        // again.
        const double g = 2 * std::tan(pi * s.bass / rate);
        for (int c = 0; c < 2; ++c) {
            const double v = (x[c] - bass[c]) * g / (g + 2);
            low[c] = bass[c] + v;
            bass[c] += 2 * v;
            high[c] = x[c] - low[c];
        }
        const Vec4 h(static_cast<float>(high[0]), static_cast<float>(high[1]), 0.0f, 0.0f);
        // Stays zero for a mode value that matches no branch; the wet signal is then the low band
        // alone when warmth is 0.
        Vec4 y(0.0f);
        if (s.mode == PhaserFlangerMode::phaser) {
            // A modulation of 1 moves the centre up by four octaves.
            y = core.tick(h, Vec4(4.0f) * m, Vec4(0.0f));
        } else if (s.mode == PhaserFlangerMode::flanger) {
            // The sign is negative, so rising modulation shortens the delay: at m = 1 the 120
            // samples become 120 / 8 = 15.
            y = delay.tick(h, Vec4(-3.0f) * m);
        } else if (s.mode == PhaserFlangerMode::doubler) {
            // Only the doubler smooths its modulation. A settled value of 1 then gives half an
            // octave, stretching 3840 samples to about 5431.
            for (int c = 0; c < 2; ++c)
                smoothed[c] = doublerCoefficient * m[c] + (1 - doublerCoefficient) * smoothed[c];
            y = delay.tick(h, Vec4(0.5f * smoothed[0], 0.5f * smoothed[1], 0.0f, 0.0f));
        }
        double out[2];
        const double gw = std::tan(pi * 6757 / rate), k = std::sqrt(2.0), gd = 2 * std::tan(pi * 5 / rate);
        for (int c = 0; c < 2; ++c) {
            // The cores return the wet signal plus their loop signal; halving brings the sum back
            // to about the input's level.
            const double a = 0.5 * y[c];
            // Second-order trapezoidal low-pass at 6757 Hz with damping sqrt(2), the Butterworth
            // value. w1 and w2 are its two integrator states, and both must be read before either
            // is updated.
            const double G = gw / (1 + gw * (gw + k));
            const double hw = (a - w2[c] - (gw + k) * w1[c]) * G, bw = (gw * (a - w2[c]) + w1[c]) * G;
            const double lp = w2[c] + bw;
            w1[c] += 2 * hw;
            w2[c] += 2 * bw;
            // The clamp keeps the sine on its rising stretch, so the shaper levels off at 0.25
            // instead of folding back. For lp = 0.1, z is 0.5 and q about 0.177; from lp = 0.225
            // upwards it is saturated.
            const double z = std::clamp(4 * lp + 0.1, -1.0, 1.0);
            const double q = 0.25 * std::sin(pi / 2 * z);
            // The bias of 0.1 makes the curve asymmetric and leaves a constant level; this 5 Hz
            // low-pass follows that level so it can be subtracted.
            const double vd = (q - dc[c]) * gd / (gd + 2);
            const double dcLow = dc[c] + vd;
            dc[c] += 2 * vd;
            // The low band joins after the shaper, so warmth does not distort the bass.
            const double wet = s.warmth * (q - dcLow) + (1 - s.warmth) * a + low[c];
            out[c] = wet * s.mix + x[c] * (1 - s.mix);
        }
        return {static_cast<float>(out[0]), static_cast<float>(out[1])};
    }

    Settings s;
    PhaserCore core;
    FlangerCore delay;
    PhaserModulation modulation;
    float doublerCoefficient, smoothed[2] = {0, 0};
    double bass[2] = {0, 0}, w1[2] = {0, 0}, w2[2] = {0, 0};
    // Starts at the shaper's output for silence, about 0.039, so the subtraction gives 0 from the
    // first sample instead of a slowly fading step.
    double dc[2] = {0.25 * std::sin(0.1 * pi / 2), 0.25 * std::sin(0.1 * pi / 2)};
};

TEST(phaser_block, each_mode_runs_its_core_between_the_split_and_the_warmth)
{
    // The last row uses a mode value outside the named ones, for which no core runs.
    const Settings rows[] = {
        {PhaserFlangerMode::phaser, 0.0f, 1.0f, 0.0f, 100.0f, 1.0f, false},
        {PhaserFlangerMode::phaser, 0.6f, 0.7f, 0.5f, 300.0f, 0.8f, true},
        {PhaserFlangerMode::flanger, 0.0f, 1.0f, 0.3f, 100.0f, 1.0f, false},
        {PhaserFlangerMode::flanger, 1.0f, 0.5f, 0.7f, 50.0f, 0.5f, true},
        {PhaserFlangerMode::doubler, 0.3f, 1.0f, 0.2f, 200.0f, 1.0f, false},
        {static_cast<PhaserFlangerMode>(3), 0.0f, 1.0f, 0.0f, 100.0f, 1.0f, false},
    };
    for (const Settings &s : rows) {
        Phaser p(rate);
        p.setMode(s.mode);
        p.setAllpassNumber(4);
        p.setSpread(0.5f);
        p.setFeedback(s.feedback);
        p.invertWetSignal(s.invert);
        p.setWarmthBlend(s.warmth);
        p.setDryWet(s.mix);
        p.setSafeBassFrequency(s.bass);
        p.setModulationLfoAmount(s.amount);
        p.setModulationFrequencies({2.0f, 2.0f});
        p.setModulationPhaseOffset(180.0f);
        p.setFlangerDelayTime(0.0025f);
        p.setDoublerDelayTime(0.08f);
        Reference want(s);
        // 24000 samples are half a second: one full cycle of the 2 Hz LFOs and well past the
        // doubler's 3840-sample delay.
        for (int i = 0; i < 24000; ++i) {
            const Pair x = input(i);
            const Pair got = p.tick(x), expected = want.tick(x);
            ASSERT_NEAR(got.left, expected.left, 2e-4) << static_cast<int>(s.mode) << " at " << i;
            ASSERT_NEAR(got.right, expected.right, 2e-4) << static_cast<int>(s.mode) << " at " << i;
        }
    }
}

TEST(phaser_block, below_the_safe_bass_frequency_the_signal_passes)
{
    Phaser p(rate);
    p.invertWetSignal(false);
    p.setSafeBassFrequency(1000.0f);
    p.setCenterFrequency(4000.0f);
    double peak = 0;
    for (int i = 0; i < 48000; ++i) {
        const float x = std::sin(2.0f * 3.14159265f * 20.0f * i / rate);
        const Pair y = p.tick({x, x});
        // The first half second is skipped so that start-up transients do not count; the rest
        // still holds about ten periods of the 20 Hz sine.
        if (i > 24000)
            peak = std::max(peak, std::abs(double(y.left)));
    }
    EXPECT_NEAR(peak, 1.0, 0.01);
}

} // namespace
