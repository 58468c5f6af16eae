// The modal filter bank and its two models without the kernel: mode
// frequencies and damping from their rules, ring frequencies found as DFT
// peaks, the 32-sample coefficient updates that keep the states, silent
// and stable invalid modes, and reset.
#include "externals/devices/modulators/blocks/pland/modal_resonator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::pland;

// Drives the resonator and its filter bank sample by sample and compares their public state and
// output with closed formulas. tuned() prepares a resonator whose coefficients are already
// computed, and mode() and damping() read single modes out of the four-lane groups. Coefficients
// are renewed only on each 32nd tick after the first, so the tests count ticks exactly. The later
// tests feed impulses and look at the ringing, at modes that must stay silent, and at what
// retuning, switching and reset do to the states.
constexpr float k_rate = 48000.0f;

// Modes are packed four to a vector: mode 6 is lane 2 of group 1.
float mode(const ModalFilterBank &b, std::size_t i) { return b.modeFrequencies[i / 4][static_cast<int>(i % 4)]; }
float damping(const ModalFilterBank &b, std::size_t i)
{
    return b.groups[i / 4].dampingCoefficient[static_cast<int>(i % 4)];
}

// The setters alone leave the bank's coefficients as they were. The zero input runs the update
// without exciting any mode, and the next update then comes on the 33rd tick.
Resonator tuned(float f, float decay, float ratio)
{
    Resonator r(k_rate);
    r.setFrequency(f);
    r.setDecay(decay);
    r.setRatio(ratio);
    r.setDamping(0.7f);
    r.tick(0.0f); // the first tick runs the update
    return r;
}

TEST(ModalResonator, plate_and_membrane_mode_frequencies)
{
    Resonator r = tuned(100.0f, 0.0f, 0.0f);
    const double plate[] = {70.71068, 100, 158.1139, 223.6068, 291.5476, 360.5551, 141.4214};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(mode(r.plate->bank, i), plate[i], 1e-3) << i;
    // The first six modes follow one row of the rule; mode 6 opens another at 200 / sqrt(2) =
    // 141.42, so the modes are not in rising order.
    for (std::size_t m = 0; m < 6; ++m)
        EXPECT_NEAR(mode(r.plate->bank, m), 100 * std::sqrt(m * m + 1.0) / std::sqrt(2.0), 1e-3) << m;
    // These are the known frequency ratios of an ideal circular membrane.
    const double membrane[] = {100, 159.33405, 213.55488, 229.54173};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(mode(r.membrane->bank, i), membrane[i], 1e-3) << i;
    // Mode 1 of the plate stays at the fundamental at any ratio.
    Resonator wide = tuned(100.0f, 0.0f, 1.0f);
    EXPECT_NEAR(mode(wide.plate->bank, 1), 100, 1e-3);
}

TEST(ModalResonator, plate_q_follows_frequency_blend_and_decay)
{
    Resonator r0 = tuned(100.0f, 0.0f, 0.3f), r1 = tuned(100.0f, 1.0f, 0.3f);
    for (std::size_t i = 0; i < 32; ++i) {
        const double f = mode(r0.plate->bank, i);
        if (f >= k_rate / 2)
            continue;
        // At f = 100 this gives 4.5, at f = 1000 it gives 16.65; full decay multiplies both by
        // 200.
        const double q = 0.045 * (f + 0.7 * (100 - f));
        EXPECT_NEAR(1.0 / damping(r0.plate->bank, i), q, 1e-3 * q) << i;
        EXPECT_NEAR(1.0 / damping(r1.plate->bank, i), 200 * q, 1e-3 * 200 * q) << i;
    }
}

// |DFT| of x at frequency f.
double magnitude(const std::vector<float> &x, double f)
{
    // Sums the transform directly, so f may lie between the bins of an FFT.
    double re = 0, im = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double a = 2 * M_PI * f * static_cast<double>(n) / k_rate;
        re += x[n] * std::cos(a);
        im -= x[n] * std::sin(a);
    }
    return std::hypot(re, im);
}

TEST(ModalResonator, rings_at_its_mode_frequencies)
{
    Resonator r = tuned(100.0f, 1.0f, 0.0f);
    std::vector<float> out;
    out.push_back(r.tick(1.0f));
    for (int i = 1; i < 48000; ++i)
        out.push_back(r.tick(0.0f));
    for (std::size_t m = 0; m < 4; ++m) {
        const double want = 100 * std::sqrt(m * m + 1.0) / std::sqrt(2.0);
        double best = 0, at = 0;
        // One second of output resolves about 1 Hz, so the 0.1 Hz steps can locate the peak within
        // the 0.25 Hz allowed.
        for (double f = want - 2; f <= want + 2; f += 0.1) {
            const double v = magnitude(out, f);
            if (v > best) {
                best = v;
                at = f;
            }
        }
        EXPECT_NEAR(at, want, 0.25) << m;
    }
}

TEST(ModalResonator, invalid_modes_are_silent_and_stable)
{
    ModalFilterBank b(k_rate, 32);
    std::vector<float> out;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(b.tick(i == 0 ? 1.0f : 0.0f), 0.0f) << i; // every mode at 0 Hz
    // The edge cases are zero, exactly half the rate, above it, and negative. Writing the
    // frequencies directly needs the dirty flag below for the bank to take them up.
    b.modeFrequencies[0] = ModalFilterBank::Vec4(0.0f, 24000.0f, 30000.0f, -5.0f);
    b.coefficientsDirty = true;
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ(b.tick(i % 100 == 0 ? 1.0f : 0.0f), 0.0f) << i;
    // Silent output alone would not show a muted mode whose state grows without bound.
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_TRUE(std::isfinite(b.groups[0].state1[lane]));
        EXPECT_LT(std::fabs(b.groups[0].state1[lane]), 1e3);
    }
}

TEST(ModalResonator, coefficients_change_at_the_next_update_and_states_carry_over)
{
    Resonator r = tuned(200.0f, 0.5f, 0.0f);
    for (int i = 0; i < 31; ++i)
        r.tick(i == 0 ? 1.0f : 0.0f); // the next tick updates
    // This is the 33rd tick, an update, so the 31 ticks after the frequency change must keep the
    // old value.
    r.tick(0.0f);
    const float before = r.plate->bank.groups[0].tuning[1];
    r.setFrequency(400.0f);
    for (int i = 0; i < 31; ++i) {
        r.tick(0.0f);
        ASSERT_EQ(r.plate->bank.groups[0].tuning[1], before) << i;
    }
    const float state = r.plate->bank.groups[0].state1[1];
    r.tick(0.0f);
    EXPECT_NE(r.plate->bank.groups[0].tuning[1], before);
    EXPECT_NE(state, 0.0f);
    EXPECT_NE(r.plate->bank.groups[0].state1[1], 0.0f); // not cleared by the retuning
}

TEST(ModalResonator, both_models_ring_and_reset_silences_at_once)
{
    Resonator r = tuned(300.0f, 0.8f, 0.2f);
    r.tick(1.0f);
    for (int i = 0; i < 1000; ++i)
        r.tick(0.0f);
    const float plate = r.tick(0.0f);
    // The membrane sounds without a new impulse, so it must have been running while the plate was
    // heard.
    r.setType(1);
    const float membrane = r.tick(0.0f);
    EXPECT_NE(plate, 0.0f);
    EXPECT_NE(membrane, 0.0f);
    r.setType(7); // ignored
    EXPECT_EQ(r.type, 1);
    r.reset();
    // 200 ticks span several coefficient updates, none of which may bring the old ringing back;
    // the impulse afterwards shows that the tuning survived the reset.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(r.tick(0.0f), 0.0f) << i;
    EXPECT_NE(r.tick(1.0f), 0.0f);
}

} // namespace
