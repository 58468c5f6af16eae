// The plate in double precision: one input, left and right out, the same
// lengths, taps and signal flow as the two-lane float plate.
#include "externals/dsp/reverb/dattorro_reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using Plate = kelmara::blocks::DattorroReverb<double>;
using PairPlate = kelmara::blocks::DattorroReverb<kelmara::dsp::StereoPair<float>>;

namespace {

std::vector<kelmara::dsp::StereoPair<double>> impulseResponse(Plate &plate, std::size_t n)
{
    std::vector<kelmara::dsp::StereoPair<double>> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(plate.tick(i == 0 ? 1.0 : 0.0));
    return out;
}

// Sums both channels over the half-open range from `from` to `to`; `to` must not exceed the size
// of y.
double energy(const std::vector<kelmara::dsp::StereoPair<double>> &y, std::size_t from, std::size_t to)
{
    double e = 0;
    for (std::size_t i = from; i < to; ++i)
        e += y[i].left * y[i].left + y[i].right * y[i].right;
    return e;
}

} // namespace

TEST(DattorroReverbDouble, at_the_reference_rate_every_length_and_tap_is_the_reference)
{
    const Plate plate(29761.0f);
    const std::uint64_t inputs[] = {142, 107, 379, 277};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(plate.inputDiffusers[k].line.size(), inputs[k]) << k;
    // The modulated lines are two samples longer than their scaled lengths of 688 and 924.
    EXPECT_EQ(plate.modulated.left.line.size(), 690u);
    EXPECT_EQ(plate.modulated.right.line.size(), 926u);
    EXPECT_EQ(plate.second.left.line.size(), 1800u);
    EXPECT_EQ(plate.second.right.line.size(), 2656u);
    const std::uint64_t tanks[] = {4453, 4217, 3720, 3163};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(plate.tank[k].size(), tanks[k]) << k;
    const std::uint64_t left[] = {266, 2974, 1913, 1996, 1990, 187, 1066};
    const std::uint64_t right[] = {353, 3627, 1228, 2673, 2111, 335, 121};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(plate.taps[k].left, left[k]) << k;
        EXPECT_EQ(plate.taps[k].right, right[k]) << k;
    }
    // Phases count in turns, so the increment is the modulation frequency divided by the sample
    // rate.
    EXPECT_FLOAT_EQ(plate.phaseIncrements.left, 0.07f / 29761.0f);
    EXPECT_FLOAT_EQ(plate.phaseIncrements.right, 0.1f / 29761.0f);
}

TEST(DattorroReverbDouble, the_predelay_is_whole_samples_limited_to_a_quarter_second)
{
    const struct {
        float rate;
        float seconds;
        std::uint64_t samples;
    } rows[] = {{48000, 0.001f, 48}, {48000, 0.0f, 0}, {48000, 0.25f, 12000}, {48000, 10.0f, 12000},
                {44100, 0.01f, 441}, {44100, 10.0f, 11025}};
    for (const auto &r : rows) {
        Plate plate(r.rate);
        plate.setPredelay(r.seconds);
        EXPECT_EQ(plate.predelaySamples, r.samples) << r.rate << " " << r.seconds;
    }
}

TEST(DattorroReverbDouble, with_no_decay_the_outputs_are_three_taps_of_the_first_tank_lines)
{
    Plate plate(44100.0f);
    // Zero decay cuts the path behind the first tank lines, so the taps further on read silence
    // and just taps 0, 1 and 4 contribute.
    plate.setDecay(0.0);
    plate.setPredelay(0.0f);
    const auto &t = plate.taps;
    for (int i = 0; i < 6000; ++i) {
        const auto y = plate.tick(i % 97 == 0 ? 1.0 : 0.1 * std::sin(0.01 * i));
        // The lines are read after the tick, when offset 0 is the sample just written, so these
        // are the positions the tick itself used. Left takes two taps from the opposite line and
        // subtracts one from its own; right mirrors this.
        const auto &L1 = plate.tank[0], &R1 = plate.tank[1];
        ASSERT_DOUBLE_EQ(y.left, 0.6 * (R1.read(t[0].left) + R1.read(t[1].left) - L1.read(t[4].left))) << i;
        ASSERT_DOUBLE_EQ(y.right, 0.6 * (L1.read(t[0].right) + L1.read(t[1].right) - R1.read(t[4].right))) << i;
        // The second pair of tank lines is fed through the decay gain and so must receive exact
        // zeros.
        for (int k = 2; k < 4; ++k)
            ASSERT_EQ(plate.tank[k].read(0), 0.0);
    }
}

TEST(DattorroReverbDouble, follows_the_float_plate_to_single_precision)
{
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        Plate plate(rate);
        PairPlate pairs(rate);
        plate.setDampingFrequency(5000.0);
        pairs.setDampingFrequency({5000.0f, 5000.0f});
        plate.setDecay(0.7);
        pairs.setDecay({0.7f, 0.7f});
        double worst = 0;
        for (int i = 0; i < 20000; ++i) {
            const double x = i < 200 ? std::sin(0.05 * i) : 0.0;
            const auto y = plate.tick(x);
            // The float plate gets the signal in its first lane. Each of its outputs is again a
            // pair of lanes, so z.left.left is the left output of that lane.
            const auto z = pairs.tick({static_cast<float>(x), 0.0f});
            // Keeps the largest deviation of either output over the run, so a single bad sample is
            // enough to fail.
            worst = std::max({worst, std::fabs(y.left - z.left.left), std::fabs(y.right - z.right.left)});
        }
        EXPECT_LT(worst, 1e-4) << rate;
    }
}

TEST(DattorroReverbDouble, an_impulse_rings_in_two_different_channels_and_dies_away)
{
    Plate plate(48000.0f);
    plate.setDampingFrequency(8000.0);
    plate.setDecay(0.5);
    // Two seconds of output; the energy windows below are the first, second and fourth half
    // second.
    const auto y = impulseResponse(plate, 96000);
    // Nothing before the pre-delay and the input diffusers have passed.
    for (std::size_t i = 0; i < plate.predelaySamples; ++i)
        ASSERT_EQ(y[i].left, 0.0) << i;
    // Adds up the absolute gap between the channels, which would stay near zero if both read the
    // same taps.
    double difference = 0;
    for (const auto &p : y)
        difference += std::fabs(p.left - p.right);
    EXPECT_GT(difference, 1.0);
    const double first = energy(y, 0, 24000), second = energy(y, 24000, 48000), last = energy(y, 72000, 96000);
    EXPECT_GT(first, 0.01);
    EXPECT_LT(second, first * 0.1);
    EXPECT_LT(last, second * 0.1);

    // A longer decay keeps more of the tail.
    Plate longer(48000.0f);
    longer.setDampingFrequency(8000.0);
    longer.setDecay(0.9);
    const auto z = impulseResponse(longer, 48000);
    // Both sides use the same window from 0.5 to 1 second, so the decay setting alone makes the
    // difference.
    EXPECT_GT(energy(z, 24000, 48000), 10 * second);
}

TEST(DattorroReverbDouble, with_full_decay_a_constant_circulates_without_loss_whatever_the_damping)
{
    for (const double damping : {200.0, 20000.0}) {
        Plate plate(29761.0f);
        plate.setDecay(1.0);
        plate.setDampingFrequency(damping);
        // A constant into the tank's left half only, then silence: the
        // decay all-passes and the shelf keep a constant's level.
        double sum = 0;
        // sum is overwritten on each tick and ends as the last left output, after 180000 silent
        // samples or about six seconds. Any loss per round would have had many rounds to add up by
        // then.
        for (int i = 0; i < 200000; ++i)
            sum = plate.tick(i < 20000 ? 0.01 : 0.0).left;
        EXPECT_GT(std::fabs(sum), 1e-4) << damping;
    }
}

TEST(DattorroReverbDouble, reset_silences_at_once_and_keeps_the_parameters)
{
    Plate plate(44100.0f);
    plate.setDecay(0.8);
    plate.setPredelay(0.02f);
    plate.setDampingFrequency(3000.0);
    for (int i = 0; i < 5000; ++i)
        plate.tick(std::sin(0.1 * i));
    plate.reset();
    EXPECT_EQ(plate.phases.left, 0.0f);
    EXPECT_EQ(plate.decay, 0.8);
    // 0.02 * 44100 = 882, so the pre-delay survives the reset along with the decay and the
    // damping.
    EXPECT_EQ(plate.predelaySamples, 882u);
    EXPECT_EQ(plate.dampingFrequency, 3000.0);
    // The longest tank line has about 6600 samples at this rate, so 20000 ticks would bring out
    // anything left in the lines.
    for (int i = 0; i < 20000; ++i) {
        const auto y = plate.tick(0.0);
        ASSERT_EQ(y.left, 0.0);
        ASSERT_EQ(y.right, 0.0);
    }
    // And sounds as a new plate with those parameters.
    Plate fresh(44100.0f);
    fresh.setDecay(0.8);
    fresh.setPredelay(0.02f);
    fresh.setDampingFrequency(3000.0);
    // The silent ticks above moved the modulation phases on. Without another reset the two plates
    // would read their modulated lines at different delays and the exact comparison would fail.
    plate.reset();
    for (int i = 0; i < 5000; ++i) {
        const double x = std::sin(0.1 * i);
        const auto a = plate.tick(x), b = fresh.tick(x);
        ASSERT_EQ(a.left, b.left) << i;
        ASSERT_EQ(a.right, b.right) << i;
    }
}
