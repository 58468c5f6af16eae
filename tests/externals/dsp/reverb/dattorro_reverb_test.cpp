/*
 * Tests the plate with two float lanes, where one tick returns a left and a right output and each
 * output is itself a pair of lanes. So out.left.right is the left output of the second lane.
 * Expected lengths and taps are reference values at 29761 Hz, scaled by roundedAt(), and expected
 * filter values are computed in double. Some tests set phases or write into the lines directly,
 * then read the tank lines to see what a single tick did.
 */
#include "externals/dsp/reverb/dattorro_reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using kelmara::dsp::StereoPair;
using Pair = StereoPair<float>;
using Plate = kelmara::blocks::DattorroReverb<Pair>;

namespace {

// Rounds to the nearest sample, halves upwards: 142 at 48000 Hz is 229.02 and gives 229.
std::uint64_t roundedAt(double referenceLength, double rate) { return std::uint64_t(std::floor(referenceLength * rate / 29761 + 0.5)); }

// The band limiter's first output for a unit impulse: k1 and k2 of the
// bilinear one-pole at the cut-off, in double.
double firstFilterOutput(double hz, double rate)
{
    // At half the sample rate w is pi, so u = 0.8, k1 is about 1.974 and k2 about 0.778. The
    // function then returns about 0.888, the value used for the first arrival of an impulse below.
    const double w = 2 * std::numbers::pi * hz / rate, x = w * w, c = std::numbers::pi * std::numbers::pi / 4;
    const double u = x / (x + c), g = c * u, q = 4 * g / (4 - g);
    const double k1 = std::sqrt(q), k2 = std::sqrt((0.25 * u - 0.25) * q + u);
    const double v = k1 / (2 + k1);
    return v + (1 - v) * k2;
}

} // namespace

TEST(DattorroReverb, scales_the_reference_lengths_to_the_sample_rate)
{
    for (const double rate : {29761.0, 22050.0, 44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const Plate plate{float(rate)};
        const double inputs[] = {142, 107, 379, 277};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(plate.inputDiffusers[k].line.size(), roundedAt(inputs[k], rate)) << k;
        // The two extra samples leave room for the delay to swing and for the interpolated read,
        // which needs a neighbouring sample.
        EXPECT_EQ(plate.modulated.left.line.size(), roundedAt(688, rate) + 2);
        EXPECT_EQ(plate.modulated.right.line.size(), roundedAt(924, rate) + 2);
        EXPECT_EQ(plate.second.left.line.size(), roundedAt(1800, rate));
        EXPECT_EQ(plate.second.right.line.size(), roundedAt(2656, rate));
        const double tanks[] = {4453, 4217, 3720, 3163};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(plate.tank[k].size(), roundedAt(tanks[k], rate)) << k;
        // One entry more than a quarter second, so that the full quarter second is still a valid
        // read offset.
        EXPECT_EQ(plate.predelayLine.size(), std::uint64_t(std::floor(0.25 * rate + 0.5)) + 1);
        EXPECT_EQ(plate.predelaySamples, std::uint64_t(std::floor(0.01 * rate + 0.5)));
        const double left[] = {266, 2974, 1913, 1996, 1990, 187, 1066};
        const double right[] = {353, 3627, 1228, 2673, 2111, 335, 121};
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(plate.taps[k].left, roundedAt(left[k], rate)) << k;
            EXPECT_EQ(plate.taps[k].right, roundedAt(right[k], rate)) << k;
        }
    }
    // Literal sizes check the result without going through roundedAt().
    const Plate reference(29761.f);
    EXPECT_EQ(reference.modulated.left.line.size(), 690u);
    EXPECT_EQ(reference.modulated.right.line.size(), 926u);
}

TEST(DattorroReverb, every_rate_keeps_its_taps_and_reads_inside_the_lines)
{
    for (const float rate : {1.f, 10.f, 100.f, 1000.f, 8000.f, 44100.f, 192000.f, 384000.f}) {
        SCOPED_TRACE(rate);
        Plate plate(rate);
        // At 1 Hz the length 688 scales to 0.02 and rounds to 0, so adding two would give a line
        // of 2. The expected minimum of 3 must therefore come from a lower bound on the length.
        EXPECT_GE(plate.modulated.left.line.size(), 3u);
        EXPECT_GE(plate.modulated.right.line.size(), 3u);
        const auto &A1 = plate.tank[0], &B1 = plate.tank[1], &A2 = plate.tank[2], &B2 = plate.tank[3];
        const auto &dA = plate.second.left.line, &dB = plate.second.right.line;
        // Entry k is the line that taps[k] reads for that output. The right list is the left one
        // with the two halves exchanged.
        const kelmara::dsp::DelayLine<Pair> *leftLines[] = {&B1, &B1, &dB, &B2, &A1, &dA, &A2};
        const kelmara::dsp::DelayLine<Pair> *rightLines[] = {&A1, &A1, &dA, &A2, &B1, &dB, &B2};
        // Each tap is shorter than its line at the reference rate, so after
        // rounding it is at most the line's size (reached at a few hertz),
        // where the read's one wrap still lands inside the line.
        for (int k = 0; k < 7; ++k) {
            EXPECT_LE(plate.taps[k].left, leftLines[k]->size()) << k;
            EXPECT_LE(plate.taps[k].right, rightLines[k]->size()) << k;
        }
        for (int n = 0; n < 3000; ++n) {
            // Different signals in the lanes, with one lane checked at each output, cover both
            // lanes and both outputs.
            const auto out = plate.tick(Pair(n % 7 == 0 ? 1.f : -0.25f, 0.5f));
            ASSERT_TRUE(std::isfinite(out.left.left) && std::isfinite(out.right.right)) << n;
        }
    }
}

TEST(DattorroReverb, modulates_at_0_07_and_0_1_hz)
{
    Plate plate(44100.f);
    EXPECT_EQ(plate.phaseIncrements.left, 0.07f / 44100.f);
    EXPECT_EQ(plate.phaseIncrements.right, 0.1f / 44100.f);
    Plate slow(0.1f); // below twice the modulation frequency
    // 0.07 / 0.1 would be 0.7 turns per sample. The increment is capped at half a turn, 0.05 /
    // 0.1.
    EXPECT_EQ(slow.phaseIncrements.left, 0.05f / 0.1f);
    EXPECT_EQ(slow.phaseIncrements.right, 0.05f / 0.1f);
}

TEST(DattorroReverb, limits_the_predelay_to_its_line)
{
    Plate plate(48000.f);
    plate.setPredelay(0.1f);
    EXPECT_EQ(plate.predelaySamples, 4800u);
    plate.setPredelay(1.f);
    EXPECT_EQ(plate.predelaySamples, plate.predelayLine.size() - 1);
    EXPECT_EQ(plate.predelaySamples, 12000u);
    plate.setSampleRate(8000.f); // the seconds are kept and converted again
    // A quarter of 8000 is 2000. The earlier count of 12000 would lie far outside the new line,
    // which has 2001 entries.
    EXPECT_EQ(plate.predelaySamples, 2000u);
}

// The first sound of an impulse reaches each output through its earliest tap:
// predelay, band limiter, four input diffusers and the modulated all-pass
// all pass their input's immediate part (c of each all-pass) at once.
TEST(DattorroReverb, an_impulse_first_arrives_through_the_shortest_taps)
{
    const float rate = 29761.f;
    Plate plate(rate);
    plate.setPredelay(0.002f);
    const std::uint64_t predelay = 60; // round(0.002 * 29761)
    ASSERT_EQ(plate.predelaySamples, predelay);
    // The factors are the band limiter's first output (0.888), the four input diffusers, the
    // modulated all-pass with -0.7 and the output gain 0.6. Together they give about -0.082.
    const double immediate = firstFilterOutput(14880.5, rate) * 0.75 * 0.75 * 0.625 * 0.625 * -0.7 * 0.6;
    std::vector<Pair> left, right;
    // 500 ticks reach past the later of the two arrivals, at 60 + 353 = 413.
    for (int n = 0; n < 500; ++n) {
        const auto out = plate.tick(n == 0 ? Pair(1.f, 0.f) : Pair(0.f));
        left.push_back(out.left);
        right.push_back(out.right);
    }
    // The taps of 187 and 121 samples are shorter, but they read lines further along the tank, so
    // their sound comes later than that of tap 0.
    for (std::uint64_t n = 0; n < predelay + 266; ++n)
        ASSERT_EQ(left[n].left, 0.f) << n;
    EXPECT_NEAR(left[predelay + 266].left, immediate, 1e-5);
    for (std::uint64_t n = 0; n < predelay + 353; ++n)
        ASSERT_EQ(right[n].left, 0.f) << n;
    EXPECT_NEAR(right[predelay + 353].left, immediate, 1e-5);
}

TEST(DattorroReverb, keeps_the_two_plates_apart)
{
    Plate plate(48000.f);
    plate.setDecay(Pair(0.8f));
    double energy[2] = {0, 0};
    for (int n = 0; n < 48000; ++n) {
        const auto out = plate.tick(n == 0 ? Pair(1.f, 0.f) : Pair(0.f));
        // Exact zero, not a tolerance: the lanes share the code but no signal.
        ASSERT_EQ(out.left.right, 0.f) << n;
        ASSERT_EQ(out.right.right, 0.f) << n;
        energy[0] += out.left.left * out.left.left;
        energy[1] += out.right.left * out.right.left;
    }
    // Shows that the driven lane does sound, since a silent plate would pass the checks above too.
    EXPECT_GT(energy[0], 1e-3);
    EXPECT_GT(energy[1], 1e-3);

    // The same check with the lanes exchanged, because leakage could run in one direction alone.
    Plate other(48000.f);
    for (int n = 0; n < 20000; ++n) {
        const auto out = other.tick(n == 0 ? Pair(0.f, 1.f) : Pair(0.f));
        ASSERT_EQ(out.left.left, 0.f) << n;
        ASSERT_EQ(out.right.left, 0.f) << n;
    }
}

TEST(DattorroReverb, both_lanes_run_the_same_plate)
{
    Plate plate(44100.f);
    for (int n = 0; n < 20000; ++n) {
        const float x = n < 100 ? std::sin(0.3f * float(n)) : 0.f;
        const auto out = plate.tick(Pair(x, x));
        // Equal input must give bit-equal lanes, since both use the same lengths, taps and
        // modulation phase.
        ASSERT_EQ(out.left.left, out.left.right) << n;
        ASSERT_EQ(out.right.left, out.right.right) << n;
    }
}

TEST(DattorroReverb, decays_and_gives_exact_silence_after_reset)
{
    Plate plate(44100.f);
    double early = 0, late = 0;
    for (int n = 0; n < 5 * 44100; ++n) {
        const auto out = plate.tick(n < 4410 ? Pair(std::sin(0.05f * float(n))) : Pair(0.f));
        const double e = out.left.left * out.left.left + out.right.left * out.right.left;
        // early covers the 0.2 seconds after the input stops and late the last of the five
        // seconds. The ratio of 1e-6 asks for a fall of 60 dB in energy.
        if (n >= 4410 && n < 3 * 4410)
            early += e;
        if (n >= 4 * 44100)
            late += e;
    }
    EXPECT_GT(early, 1.0);
    EXPECT_LT(late, early * 1e-6);

    plate.reset();
    EXPECT_EQ(plate.phases, Pair(0.f));
    // 10000 ticks exceed the longest line of 6598 samples, so leftovers would have come out by
    // then.
    for (int n = 0; n < 10000; ++n) {
        const auto out = plate.tick(Pair(0.f));
        ASSERT_EQ(out.left, Pair(0.f)) << n;
        ASSERT_EQ(out.right, Pair(0.f)) << n;
    }
    EXPECT_EQ(plate.tank[0].size(), std::uint64_t(4453 * 44100.0 / 29761 + 0.5));
}

TEST(DattorroReverb, sets_filter_coefficients_from_the_cut_off)
{
    Plate plate(48000.f);
    // Two cut-offs in one call show that each lane gets its own coefficient.
    plate.setBandwidthFrequency(Pair(16000.f, 4000.f));
    plate.setDampingFrequency(Pair(12000.f));
    for (const auto &[hz, c] : {std::pair{16000.0, plate.bandwidth.k1.left}, std::pair{4000.0, plate.bandwidth.k1.right},
                                std::pair{12000.0, plate.damping.k1.left}}) {
        const double w = 2 * std::numbers::pi * hz / 48000, x = w * w, q0 = std::numbers::pi * std::numbers::pi / 4;
        // For 12000 Hz at 48000 w is pi / 2, so x equals q0, g is x / 2 = 1.234 and the expected
        // k1 is about 1.336.
        const double g = q0 * x / (x + q0);
        EXPECT_NEAR(c, std::sqrt(4 * g / (4 - g)), 1e-5) << hz;
    }
    EXPECT_EQ(plate.bandwidth.lowGain, Pair(1.f));
}

// With ramps in the modulated lines (the sample of age k holding k) and
// silence elsewhere, one tick writes each half's all-pass output into its
// first tank delay: (1 - c^2) y with y = a r(i) + r(i + 1), the delay
// (8 sin(2 pi p) + centre) s - 1 split into i and f, and a = (1 - f)/(1 + f).
TEST(DattorroReverb, reads_the_modulated_lines_at_the_swinging_delay)
{
    const double rate = 44100;
    Plate plate{float(rate)};
    // 0.25 and 0.75 are the peaks of the sine, where the delay lies 8 reference samples above and
    // below its centre. The two members are the phases of the two halves, not of the lanes.
    const Pair phases[] = {Pair(0.f, 0.f), Pair(0.25f, 0.6f), Pair(0.75f, 0.1f), Pair(0.9f, 0.5f)};
    for (const Pair &p : phases) {
        SCOPED_TRACE(testing::Message() << p.left << " " << p.right);
        plate.reset();
        // Must follow reset(), which sets the phases back to zero.
        plate.phases = p;
        for (auto *line : {&plate.modulated.left.line, &plate.modulated.right.line})
            for (std::uint64_t k = line->size(); k-- > 0;)
                line->write(Pair(float(k), 2.f * float(k)));
        plate.tick(Pair(0.f));
        const struct {
            double phase, centre;
            // The halves have different centres and write to different tank lines, the left one to
            // tank[0] and the right one to tank[1].
            Pair written;
        } halves[] = {{p.left, 680, plate.tank[0].read(0)}, {p.right, 916, plate.tank[1].read(0)}};
        for (const auto &half : halves) {
            // In single precision as the plate scales it: the steep ramp magnifies any rounding of the delay.
            const float scale = float(rate) * 3.360102e-5f;
            const double delay = float(8 * std::sin(2 * std::numbers::pi * half.phase) + half.centre) * scale - 1.f;
            const double i = std::floor(delay), f = delay - i, a = (1 - f) / (1 + f);
            // For phase 0 and centre 680 the delay is 1007.63 - 1 = 1006.63, so i = 1006, f =
            // 0.627 and a = 0.229. The ramp then reads 0.229 * 1006 + 1007, about 1237, and 0.51
            // of that is about 631.
            EXPECT_NEAR(half.written.left, (1 - 0.49) * (a * i + i + 1), 0.1) << half.centre;
            // Both lanes read at the same delay, and doubling is exact in floating point, so no
            // tolerance is needed.
            EXPECT_EQ(half.written.right, 2 * half.written.left);
        }
        // The tick reads with the old phase and advances it by one increment, which is why the
        // expected delay above uses p unchanged.
        EXPECT_EQ(plate.phases.left, p.left + plate.phaseIncrements.left);
    }
}
