/*
 * Drives a tank sample by sample and compares it with what its taps, size and phase predict. The
 * tank is built for the longest diffuser at its sample rate, and setSize then shortens the part in
 * use. A tick writes its input before it convolves, so convolveAtIndex called after a tick sees
 * the same line as that tick's output did. crossFadePhase has to be read before the tick, because
 * the tick moves it on. Where the seed matters, a SeedSwitch is set up before the tank is built.
 */
#include "externals/dsp/blocks/combex/diffusion_tank.h"

#include "seed_switch.h"
#include "externals/dsp/uniform_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using kelmara::blocks::combex::prism::DiffusionTank;
using Pair = kelmara::dsp::StereoPair<float>;

using combex_test::SeedSwitch;

namespace {

// The squares add up to about 1, so mixing two unrelated channels roughly keeps their power.
constexpr float kDirect = 0.9736569f, kCross = 0.2280133f;

} // namespace

TEST(DiffusionTank, construction_sizes_the_line_and_the_normalisation_for_the_longest_diffuser)
{
    // The maximum is 130 slots: 17550 / 130 = 135 samples a slot at 44100, and 18980 / 130 = 146
    // at 48000.
    struct Case {
        float rate;
        std::uint64_t maximum;
    } cases[] = {{44100, 17550}, {48000, 18980}};
    for (const auto &c : cases) {
        const auto tank = std::make_unique<DiffusionTank>(c.rate);
        EXPECT_EQ(tank->maximumSize(), c.maximum);
        EXPECT_EQ(tank->currentSize(), c.maximum);
        EXPECT_EQ(tank->lineSize(), c.maximum + 1);
        EXPECT_FLOAT_EQ(tank->normalisation(), 1.0f / std::sqrt(130.0f));
        // Eight buffer pairs share one phase cycle, so a turn is an eighth of the phase and lasts
        // as many ticks as the size.
        EXPECT_FLOAT_EQ(tank->phaseIncrement(), 0.125f / float(c.maximum));
        for (std::uint64_t j = 0; j < 8; ++j)
            for (const auto *b : {&tank->buffers(j).left, &tank->buffers(j).right})
                EXPECT_EQ(b->positive.size() + b->negative.size(), 130u);
    }
}

TEST(DiffusionTank, size_sets_the_normalisation_over_whole_slots_and_the_turn_length)
{
    const auto tank = std::make_unique<DiffusionTank>(44100.0f);
    struct Case {
        std::uint64_t size;
        // Only whole slots of 135 samples count: 2281 / 135 is 16.9 and gives 16, 2295 gives
        // exactly 17, and 269 still gives 1.
        float slots;
    } cases[] = {{2281, 16}, {2295, 17}, {17550, 130}, {135, 1}, {269, 1}};
    for (const auto &c : cases) {
        tank->setSize(c.size);
        EXPECT_FLOAT_EQ(tank->normalisation(), 1.0f / std::sqrt(c.slots)) << c.size;
        EXPECT_FLOAT_EQ(tank->phaseIncrement(), 1.0f / float(c.size) * 0.125f) << c.size;
    }
}

TEST(DiffusionTank, the_delayed_output_is_the_input_of_size_plus_one_ticks_ago)
{
    const auto tank = std::make_unique<DiffusionTank>(44100.0f);
    for (const std::uint64_t size : {std::uint64_t(17550), std::uint64_t(2281), std::uint64_t(1000)}) {
        // The tank is reused, so the impulse of the previous size must be cleared or it could be
        // taken for the new one.
        tank->reset();
        tank->setSize(size);
        int seen = -1;
        for (int t = 0; t < 17600; ++t) {
            // The read comes before the tick, so t counts the ticks since the impulse went in;
            // 17600 of them cover the longest wait of 17551.
            if (tank->readDelayedOutput().left != 0.0f && seen < 0)
                seen = t;
            tank->tick(t == 0 ? Pair(1.0f, 0.0f) : Pair(0.0f));
        }
        EXPECT_EQ(seen, int(size) + 1) << size;
    }
}

TEST(DiffusionTank, a_tap_at_the_size_is_used_and_one_beyond_is_not)
{
    const auto tank = std::make_unique<DiffusionTank>(44100.0f);
    const auto &left = tank->buffers(0).left;
    // The two lists hold 130 taps together, so at least one has more than ten and the index is
    // valid whatever the seed.
    const std::uint64_t tap = left.positive.size() > 10 ? left.positive[10] : left.negative[10];
    const float sign = left.positive.size() > 10 ? 1.0f : -1.0f;
    // The impulse is tap ticks old after the last tick.
    tank->tick(Pair(1.0f, 0.0f));
    for (std::uint64_t t = 0; t < tap; ++t)
        tank->tick(Pair(0.0f));
    tank->setSize(tap);
    EXPECT_FLOAT_EQ(tank->convolveAtIndex(0).left, sign * kDirect);
    // One sample shorter puts the tap outside the size. The impulse meets no other tap, hence the
    // exact zero.
    tank->setSize(tap - 1);
    EXPECT_EQ(tank->convolveAtIndex(0).left, 0.0f);
}

TEST(DiffusionTank, the_channels_mix_with_the_direct_and_cross_gains)
{
    // With the fixed seed every buffer is the same, so a tap shows in both
    // outputs: direct on its own channel, cross on the other.
    const SeedSwitch on(1);
    const auto tank = std::make_unique<DiffusionTank>(44100.0f);
    const auto &left = tank->buffers(3).left;
    ASSERT_EQ(left.positive, tank->buffers(3).right.positive);
    const std::uint64_t tap = left.positive[0];
    // The impulse is on the left only, so whatever the right output shows has come through the
    // cross gain.
    tank->tick(Pair(1.0f, 0.0f));
    for (std::uint64_t t = 0; t < tap; ++t)
        tank->tick(Pair(0.0f));
    const Pair c = tank->convolveAtIndex(3);
    EXPECT_FLOAT_EQ(c.left, kDirect);
    EXPECT_FLOAT_EQ(c.right, kCross);
}

TEST(DiffusionTank, the_output_cross_fades_each_pair_into_the_next_with_equal_power)
{
    const SeedSwitch off(0);
    const auto tank = std::make_unique<DiffusionTank>(44100.0f);
    tank->setSize(2281);
    kelmara::dsp::UniformNoise<float> noise;
    const double halfPi = std::numbers::pi / 2;
    int nearStart = 0;
    // One full cycle of eight turns and a little more, so the fade from pair 7 back to pair 0 is
    // covered too.
    for (int t = 0; t < 8 * 2281 + 500; ++t) {
        const float p = tank->crossFadePhase();
        const Pair out = tank->tick(Pair(noise.tick(), noise.tick()));
        const auto j = std::uint64_t(p * 8);
        const double f = p * 8.0 - double(j);
        // The fade position is bent by a sine first: f = 0 gives w = 0 and gains 1 and 0, f = 0.5
        // gives w = 0.5 and both gains 0.707. The squared gains add up to 1 throughout.
        const double w = 0.5 * std::sin((2 * f - 1) * halfPi) + 0.5;
        const Pair a = tank->convolveAtIndex(j), b = tank->convolveAtIndex((j + 1) % 8);
        const double n = tank->normalisation();
        const double gA = std::sin((1 - w) * halfPi), gB = std::sin(w * halfPi);
        const double expectL = (a.left * gA + b.left * gB) * n, expectR = (a.right * gA + b.right * gB) * n;
        // The tolerance has a fixed part as well as a relative one, since the expected value can
        // pass through zero.
        ASSERT_NEAR(out.left, expectL, 2e-4 * (1 + std::fabs(expectL))) << t;
        ASSERT_NEAR(out.right, expectR, 2e-4 * (1 + std::fabs(expectR))) << t;
        if (f < 1e-3) {
            // At the start of a turn the pair plays alone.
            EXPECT_NEAR(out.left, a.left * n, 2e-4 * (1 + std::fabs(a.left))) << t;
            ++nearStart;
        }
    }
    // f grows by 1 / 2281 a tick, so about three ticks a turn fall below 1e-3. This guards against
    // the inner check never having run.
    EXPECT_GT(nearStart, 8);
}

TEST(DiffusionTank, reset_silences_the_line_but_the_cross_fade_goes_on)
{
    const auto tank = std::make_unique<DiffusionTank>(44100.0f);
    kelmara::dsp::UniformNoise<float> noise;
    for (int t = 0; t < 3000; ++t)
        tank->tick(Pair(noise.tick(), noise.tick()));
    const float phase = tank->crossFadePhase();
    tank->reset();
    EXPECT_EQ(tank->crossFadePhase(), phase);
    // Longer than the 17551-sample line, so a leftover anywhere in it would be heard, yet short of
    // the 140400 ticks after which the phase would come round to its old value.
    for (int t = 0; t < 20000; ++t) {
        EXPECT_EQ(tank->readDelayedOutput(), Pair(0.0f));
        ASSERT_EQ(tank->tick(Pair(0.0f)), Pair(0.0f)) << t;
    }
    EXPECT_NE(tank->crossFadePhase(), phase);
}
