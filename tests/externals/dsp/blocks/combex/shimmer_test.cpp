/*
 * Tests a ring of eight all-pass stages per channel whose delays are fixed fractions of a size
 * factor in seconds. That factor drives the loop gain and the shelf gain, while pitch and amount
 * set the shimmer gain. Freezing overrides all three, and the settings must return when it ends.
 * Gains are read through accessors; the routing, the silence after a reset and the decay times are
 * judged from the output.
 */
#include "externals/dsp/blocks/combex/shimmer.h"

#include "combex_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kelmara::blocks::combex::CombexShimmer;
using combex_test::Pair;

namespace {

// Fractions of the size factor. A channel adds up to 1, so one trip through its chain lasts
// exactly that factor. The largest of both tables is the left 0.24643, at index 5.
constexpr double kLeft[8] = {0.02265, 0.049306, 0.05419406, 0.036189, 0.128044, 0.24643, 0.22897, 0.234217};
constexpr double kRight[8] = {0.038886, 0.045748, 0.115366, 0.109973, 0.101729, 0.17932, 0.204729, 0.204249};

} // namespace

TEST(CombexShimmer, base_delays_add_up_to_one_second_and_lines_hold_size_factor_two)
{
    double sumL = 0, sumR = 0;
    for (int k = 0; k < 8; ++k)
        sumL += kLeft[k], sumR += kRight[k];
    EXPECT_NEAR(sumL, 1.0, 1e-5);
    EXPECT_NEAR(sumR, 1.0, 1e-5);
    for (const float fs : {44100.0f, 48000.0f}) {
        const auto shimmer = std::make_unique<CombexShimmer>(fs);
        double cl = 0, cr = 0;
        for (int k = 0; k < 8; ++k) {
            const double bl = kLeft[k] * fs, br = kRight[k] * fs;
            // The depth is a small share of the base delay less one sample, held at 0 or above.
            // The first left stage at 48000 has 1087.2 samples, which gives 4.08 - 1 = 3.08.
            const double dl = std::max(0.0, 0.00375 * bl - 1), dr = std::max(0.0, 0.00375 * br - 1);
            EXPECT_NEAR(shimmer->baseDelays()[k].left, bl, 1e-3) << k;
            EXPECT_NEAR(shimmer->modulationDepths()[k].right, dr, 1e-4) << k;
            // Twice the base covers the largest size factor, 2, and the depth and two more samples
            // cover the modulated read. The first left stage needs 2174.4 + 3.08 + 2 = 2179.5, so
            // 2180 cells.
            const double CL = std::max(2.0, 2 * bl + dl + 2), CR = std::max(2.0, 2 * br + dr + 2);
            EXPECT_NEAR(double(shimmer->allpassLineSize(false, k)), std::floor(CL) + 1, 1.0) << k;
            EXPECT_NEAR(double(shimmer->allpassLineSize(true, k)), std::floor(CR) + 1, 1.0) << k;
            cl += CL, cr += CR;
        }
        EXPECT_NEAR(double(shimmer->zezDelayTimeInSamples()), std::floor(std::max(cl, cr)), 2.0);
        // Size 1 and full modulation run inside the lines.
        shimmer->setSize(1);
        shimmer->setModulation(1);
        for (int n = 0; n < 3000; ++n)
            shimmer->tick(Pair(n == 0 ? 1.0f : 0.0f));
    }
}

TEST(CombexShimmer, gains_from_size_decay_pitch_and_freeze)
{
    const auto shimmer = std::make_unique<CombexShimmer>(48000);
    // The loop is closed by a zero gain until a setter computes one.
    EXPECT_EQ(shimmer->feedbackGain(), 0.0f);
    struct Case {
        float size, decay;
    } cases[] = {{1, 2}, {0, 1}, {0.5f, 10}, {0.8f, 60}};
    for (const auto &c : cases) {
        shimmer->setSize(c.size);
        shimmer->setDecayTime(c.decay);
        // The factor doubles for every 0.2 of size: 1/16 s at 0, 1 s at 0.8 and 2 s at 1.
        const double factor = std::pow(2.0, 5.0 * c.size - 4);
        EXPECT_NEAR(shimmer->sizeFactorSeconds(), factor, 1e-5 * factor);
        // A 2 s pass with a 2 s decay has to lose the full 60 dB at once, so the gain is 0.001.
        const double g = std::pow(0.001, factor / c.decay);
        EXPECT_NEAR(shimmer->feedbackGain(), g, 1e-5 + 1e-5 * g) << c.size;
        // 0.55 is the loss per sixteenth of a second, so it applies once at size 0 and 32 times at
        // size 1.
        const double a = std::pow(0.55, 16 * factor);
        EXPECT_NEAR(shimmer->shelfGain(), a, 1e-4 * a) << c.size;
    }
    shimmer->setSize(1);
    shimmer->setDecayTime(2);
    EXPECT_NEAR(shimmer->feedbackGain(), 0.001, 1e-7);
    shimmer->setDamping(0);
    EXPECT_NEAR(shimmer->dampingCutoff(), 19000, 4);
    shimmer->setDamping(1);
    EXPECT_NEAR(shimmer->dampingCutoff(), 800, 0.2);

    struct Pitch {
        float semitones, amount, gain;
    } pitches[] = {{12, 1, 0.6f}, {-12, 0.5f, 0.5f}, {0, 0.8f, 0.8f}, {6, 1, 0.8f}};
    for (const auto &p : pitches) {
        shimmer->setShimmer(p.amount);
        shimmer->setPitchShift(p.semitones);
        EXPECT_FLOAT_EQ(shimmer->shimmerGain(), p.gain) << p.semitones;
    }
    shimmer->setFreezeEnabled(true);
    EXPECT_EQ(shimmer->feedbackGain(), 1.0f);
    EXPECT_EQ(shimmer->shelfGain(), 1.0f);
    EXPECT_EQ(shimmer->shimmerGain(), 0.0f);
    shimmer->setFreezeEnabled(false);
    // Size 1, decay 2 and the last pitch row are still set, so the old values must come back
    // without any setter being called.
    EXPECT_NEAR(shimmer->feedbackGain(), 0.001, 1e-7);
    EXPECT_FLOAT_EQ(shimmer->shimmerGain(), 0.8f);
}

TEST(CombexShimmer, the_right_output_waits_for_the_swapped_feedback)
{
    const float fs = 48000;
    const auto shimmer = std::make_unique<CombexShimmer>(fs);
    shimmer->setSize(0.2f);
    shimmer->setDecayTime(5);
    shimmer->setShimmer(0);
    // Size 0.2 gives 2^-3 s, or 6000 samples at 48000: left is due near 6000 and right near 12000.
    // The run of 15000 ends before a third pass.
    const double loop = std::pow(2.0, 5 * 0.2 - 4) * fs;
    int firstRight = -1, firstLeft = -1;
    for (int n = 0; n < int(2.5 * loop); ++n) {
        const Pair out = shimmer->tick(n == 0 ? Pair(1.0f, 0.0f) : Pair(0.0f, 0.0f));
        if (firstLeft < 0 && out.left != 0.0f)
            firstLeft = n;
        if (firstRight < 0 && out.right != 0.0f)
            firstRight = n;
    }
    // All-pass gains 0: the chain is plain delays, one size factor long;
    // the right side then needs one more pass.
    EXPECT_NEAR(firstLeft, loop, 20); // each interpolated read leads by a sample
    EXPECT_NEAR(firstRight, 2 * loop, 40);
}

TEST(CombexShimmer, silence_after_reset_without_shimmer)
{
    const auto shimmer = std::make_unique<CombexShimmer>(48000);
    // Exact silence is only asked for with the shimmer gain at zero.
    shimmer->setShimmer(0);
    shimmer->setDecayTime(3);
    shimmer->setModulation(1);
    for (int n = 0; n < 20000; ++n)
        shimmer->tick(Pair(std::sin(0.01f * n), std::cos(0.013f * n)));
    shimmer->reset();
    for (int n = 0; n < 20000; ++n) {
        const Pair out = shimmer->tick(Pair(0.0f, 0.0f));
        ASSERT_EQ(out.left, 0.0f) << n;
        ASSERT_EQ(out.right, 0.0f) << n;
    }
}

TEST(CombexShimmer, measured_decay_and_freeze)
{
    const double fs = 48000;
    auto shimmer = std::make_unique<CombexShimmer>(float(fs));
    shimmer->setSize(0.5f);
    shimmer->setShimmer(0);
    shimmer->setDamping(0);
    shimmer->setDiffusion(0);
    shimmer->setModulation(0);
    shimmer->setDecayTime(2);
    const double t60 = combex_test::measuredT60(*shimmer, fs, 3.5);
    EXPECT_NEAR(t60, 2.0, 0.5);
    // Shimmer and damping are not set for the frozen run: a freeze forces the shimmer gain to 0
    // and the shelf gain to 1.
    shimmer = std::make_unique<CombexShimmer>(float(fs));
    shimmer->setSize(0.5f);
    shimmer->setDiffusion(0.5f);
    shimmer->setModulation(0);
    shimmer->setDecayTime(2);
    const auto [early, late] = combex_test::frozenLevels(*shimmer, fs, 0.5, 5.5);
    EXPECT_NEAR(late, early, 0.5);
}

TEST(CombexShimmer, measured_decay_follows_the_setting_across_diffusions)
{
    // The all-passes ring: the loop's gain counts the spread they give its
    // delay. What one all-pass rings by itself (falling by its gain every
    // pass of its own delay) no loop gain shortens, so the tail is held to
    // the longer of the setting and the longest all-pass's own ring.
    const double fs = 48000, decay = 2;
    for (const float size : {0.2f, 0.5f})
        for (const float diffusion : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            auto shimmer = std::make_unique<CombexShimmer>(float(fs));
            shimmer->setSize(size);
            shimmer->setShimmer(0);
            shimmer->setDamping(0);
            shimmer->setModulation(0);
            shimmer->setDiffusion(diffusion);
            shimmer->setDecayTime(float(decay));
            // The all-pass gain runs from 0.17 to 0.87 along the square root of the diffusion, as
            // the diffusion setting itself does not scale it linearly.
            const double root = std::sqrt(double(diffusion)), gain = 0.17 * (1 - root) + 0.87 * root;
            const double longest = kLeft[5] * std::pow(2.0, 5.0 * size - 4);
            // Time for the stage to fall by 60 dB when it loses its gain once per delay. At size
            // 0.5 and diffusion 1 the delay is 0.0871 s and the ring 4.3 s, more than the 2 s
            // setting; at size 0.2 it is 1.5 s and the setting wins.
            const double own = longest * std::log(1000.0) / -std::log(gain);
            const double t60 = combex_test::measuredT60(*shimmer, fs, 8);
            EXPECT_NEAR(t60, std::max(decay, own), 0.25 * std::max(decay, own)) << size << " " << diffusion;
        }
}
