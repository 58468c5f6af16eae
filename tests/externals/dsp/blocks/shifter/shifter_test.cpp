// The shifter block: its pass-through until a mode is chosen, the gain laws
// per mode, the control-rate hand-over, the routines per mode and drive,
// and what reset keeps.
#include "externals/dsp/blocks/shifter/shifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::shifter;

constexpr float rate = 48000.0f;

Pair input(int i)
{
    const auto t = static_cast<float>(i);
    return {std::sin(0.05f * t), 0.5f * std::cos(0.013f * t)};
}

TEST(shifter_block, passes_the_input_until_a_mode_is_chosen)
{
    Shifter s(rate);
    EXPECT_EQ(s.mode(), ShifterModes::FrequencyShifter);
    EXPECT_EQ(s.dryGain(), 1.0f);
    EXPECT_EQ(s.wetGain(), 0.0f);
    s.setDryWet(1.0f); // a silent routine at full wet
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(s.tick(input(i)), Pair(0.0f)) << i;
    s.setDryWet(0.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(s.tick(input(i)), input(i)) << i;
}

TEST(shifter_block, the_mix_law_follows_the_mode)
{
    const struct {
        ShifterModes mode;
        float ratio, dry, wet;
    } rows[] = {
        {ShifterModes::ClassicPitchShifter, 0.5f, 0.70710678f, 0.70710678f},
        {ShifterModes::FrequencyShifter, 0.5f, 0.70710678f, 0.70710678f},
        {ShifterModes::RingModulator, 0.5f, 0.5f, 0.5f},
        {ShifterModes::RingModulator, 0.25f, 0.75f, 0.25f},
        {ShifterModes::ClassicPitchShifter, 0.25f, std::sqrt(0.75f), 0.5f},
    };
    for (const auto &r : rows) {
        Shifter s(rate);
        // Set before the mode: the mode change applies its own law.
        s.setDryWet(r.ratio);
        s.setShifterMode(r.mode);
        EXPECT_FLOAT_EQ(s.dryGain(), r.dry) << static_cast<int>(r.mode) << " " << r.ratio;
        EXPECT_FLOAT_EQ(s.wetGain(), r.wet) << static_cast<int>(r.mode) << " " << r.ratio;
    }
}

TEST(shifter_block, ratio_zero_gives_the_dry_input_in_every_mode)
{
    for (auto mode : {ShifterModes::ClassicPitchShifter, ShifterModes::FrequencyShifter, ShifterModes::RingModulator}) {
        Shifter s(rate);
        s.setShifterMode(mode);
        s.setPitchCoarse(7.0f);
        s.setRingModCoarse(300.0f);
        s.setDryWet(0.0f);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(s.tick(input(i)), input(i)) << static_cast<int>(mode) << " " << i;
    }
}

TEST(shifter_block, a_new_pitch_is_handed_on_within_32_samples)
{
    Shifter s(rate);
    s.setShifterMode(ShifterModes::ClassicPitchShifter);
    s.setPitchWindowSize(0.01f);
    EXPECT_EQ(s.pitch().shifters.left.halfWindow(), 240u);
    s.tick(input(0)); // the update on the first sample
    for (int i = 1; i < 5; ++i)
        s.tick(input(i));
    s.setPitchCoarse(12.0f);
    // Samples 5 to 31 still run at 0; sample 32 hands the new pitch on.
    for (int i = 5; i < 32; ++i) {
        s.tick(input(i));
        ASSERT_EQ(s.pitch().shifters.left.transposition(), 0.0f) << i;
    }
    s.tick(input(32));
    EXPECT_EQ(s.pitch().shifters.left.transposition(), 12.0f);
    EXPECT_EQ(s.pitch().shifters.right.transposition(), 12.0f);
    // Wide changes nothing while the spread is 0.
    s.setWide(true);
    for (int i = 33; i < 80; ++i)
        s.tick(input(i));
    EXPECT_EQ(s.pitch().shifters.right.transposition(), 12.0f);
}

TEST(shifter_block, each_mode_runs_its_own_routine)
{
    // The ring modulator against one built here on its own filters.
    ShifterHalfBandFilter up, down;
    QuadratureOscillator oscillator;
    RingModulator ring(rate, up, down, oscillator);
    ring.setDriveDb(6.0f);
    Shifter s(rate);
    s.setRingModDriveAmount(6.0f);
    // Drive recorded in the pitch mode, then the ring modulator saturates.
    s.setShifterMode(ShifterModes::ClassicPitchShifter);
    s.setRingModDrive(true);
    s.setRingModCoarse(300.0f);
    s.setShifterMode(ShifterModes::RingModulator);
    for (int i = 0; i < 500; ++i) {
        if (i % 32 == 0)
            ring.setFrequency({300.0f, 300.0f});
        ASSERT_EQ(s.tick(input(i)), ring.tickSaturated(input(i))) << i;
    }
    // Drive off picks the plain routine at once; the carrier keeps turning.
    s.setRingModDrive(false);
    for (int i = 500; i < 1000; ++i) {
        if (i % 32 == 0)
            ring.setFrequency({300.0f, 300.0f});
        ASSERT_EQ(s.tick(input(i)), ring.tick(input(i))) << i;
    }
    // Another mode value keeps the routine, under the square-root law.
    s.setShifterMode(static_cast<ShifterModes>(3));
    oscillator.re = kelmara::dsp::Vec<float, 4>(1.0f);
    oscillator.im = kelmara::dsp::Vec<float, 4>(0.0f);
    up.reset();
    down.reset();
    EXPECT_EQ(s.wetGain(), 1.0f);
    for (int i = 1000; i < 1100; ++i)
        ASSERT_EQ(s.tick(input(i)), ring.tick(input(i))) << i;
}

TEST(shifter_block, reset_keeps_the_pitch_shifter)
{
    Shifter s(rate);
    s.setShifterMode(ShifterModes::ClassicPitchShifter);
    s.setPitchWindowSize(0.08f);
    s.setPitchCoarse(5.0f);
    for (int i = 0; i < 700; ++i)
        s.tick(input(i));
    const float phase = s.pitch().shifters.left.phase;
    ASSERT_NE(phase, 0.0f);
    s.reset();
    EXPECT_EQ(s.pitch().shifters.left.phase, phase);
    EXPECT_EQ(s.carrier().re[0], 1.0f);
    // The update runs on the next sample again.
    s.setPitchCoarse(-3.0f);
    s.tick(input(700));
    EXPECT_EQ(s.pitch().shifters.left.transposition(), -3.0f);
}

} // namespace
