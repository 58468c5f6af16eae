/*
 * Checks a per-bin spectral delay against separately written formulas and values traced by hand. A
 * test sets parameters, then runs whole frames through a helper that calls nextFrame once and then
 * tickBin for the bins in ascending order. The delay line carries its history, write position and
 * previous output from one frame to the next, so results depend on how many frames have run. A
 * countdown, started at construction and again by a parameter change, decides how long phases are
 * continued from the previous output; once it ends, delayed values come out exactly as stored. The
 * random values come from a fixed sequence, which makes the expected delays computable.
 */
#include "externals/dsp/spectral/spectral_delay.h"

#include "externals/dsp/fixed_seed.h"

#include "tests/externals/dsp/spectral/spectral_frames.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using kelmara::blocks::spectral::SpectralDelay;
using kelmara::dsp::fastLog2;

namespace {

using spectral_frames::frame;
using spectral_frames::randomSpectrum;

constexpr std::size_t B = 257;
// This is 375 frames a second, the factor that turns seconds into frames: 0.2 s is 75 frames.
constexpr float frameRate = 48000.f / 128;
using Delay = SpectralDelay<B>;
using Bin = kelmara::dsp::Complex<float>;

// The generator's own seeding runs before the fixed sequence replaces it:
// from the fixed seed too, so no run reads the system's random device.
struct FixedSeed {
    // The object sits at namespace scope, so the seed is in place before a test body builds its
    // first delay.
    FixedSeed() { kelmara::dsp::FixedSeedSingleton::getInstance() = 1; }
} const fixedSeed;

std::unique_ptr<Delay> makeDelay() { return std::make_unique<Delay>(frameRate, 4); }

// The seed sequence of 5031937 and one xorshift (10, 13, 10) step per bin.
std::vector<float> referenceRandomValues()
{
    std::seed_seq sequence{5031937};
    std::uint32_t w[2];
    sequence.generate(w, w + 2);
    std::uint32_t x = w[0], y = w[1];
    // A xorshift generator never leaves the all-zero state and would return the same value for
    // every bin.
    if ((x | y) == 0)
        x = ~0u;
    std::vector<float> u(B);
    for (float &v : u) {
        // t has to be taken from the old x, and x has to receive the old y before y is
        // overwritten; another order gives a different sequence.
        const std::uint32_t t = x ^ (x << 10);
        x = y;
        y = y ^ (y >> 10) ^ t ^ (t >> 13);
        // The top 23 bits become the mantissa of a float in [2, 4). Subtracting 3 gives [-1, 1),
        // and the next line maps that to [0, 1). For y = 0x80000000 the float is 3, s is 0 and v
        // is 0.5.
        const float s = std::bit_cast<float>(0x40000000u | (y >> 9)) - 3.0f;
        v = (s + 1.0f) * 0.5f;
    }
    return u;
}

} // namespace

TEST(SpectralDelay, draws_its_random_values_from_the_fixed_sequence)
{
    const auto d = makeDelay();
    EXPECT_EQ(d->random, referenceRandomValues());
    EXPECT_EQ(d->rearmCount, 75u);
    EXPECT_NEAR(d->phaseStepPerHop, 2 * M_PI / 4, 1e-7);
}

TEST(SpectralDelay, delays_every_bin_by_one_frame_without_parameters)
{
    // With no parameters set, the delay formula gives 0 frames and the lower limit raises it to 1,
    // so each output is the input of the frame before. The first one is compared with zeros, the
    // empty history.
    const auto d = makeDelay();
    for (std::size_t k = 0; k < B; ++k)
        ASSERT_EQ(d->line.delays[k], 1u);
    std::mt19937 g(1);
    std::vector<Bin> previous(B);
    for (int t = 0; t < 100; ++t) {
        const auto in = randomSpectrum(g, B);
        const auto out = frame(*d, in);
        for (std::size_t k = 0; k < B; ++k) {
            // While the phase is continued the delayed value only turns by
            // rounding (the previous output is the frame one earlier).
            ASSERT_NEAR(out[k].real, previous[k].real, 1e-5) << t << " " << k;
            ASSERT_NEAR(out[k].imag, previous[k].imag, 1e-5) << t << " " << k;
            // The 76th nextFrame, at t = 75, ends the phase continuation. Past that point the
            // stored value is no longer turned, so it has to match bit for bit.
            if (t > 76) {
                ASSERT_EQ(out[k], previous[k]);
            }
        }
        previous = in;
    }
}

TEST(SpectralDelay, follows_the_delay_formula_and_keeps_within_the_history)
{
    // The last cases include the limits: 100 s would be 37500 frames and is held at 1022, and -5 s
    // is raised to 1.
    struct Case {
        float base, spray, tilt, mask, spread; // seconds for times, the device's units otherwise
    } cases[] = {
        {0, 0, 0.5f, 0, 0},        {0.1f, 0.2f, 0, 0, 0},    {0.05f, 0.1f, -0.3f, -1.0f, 0}, {0.05f, 0.1f, 0.3f, -0.8f, 0},
        {0.05f, 0.1f, 0.3f, -0.3f, 0.2f}, {0.05f, 0.1f, 0.3f, 0.4f, 1}, {0.05f, 0.1f, 0.3f, 0.8f, 0.7f},
        {0.02f, 0.1f, 0.3f, 1.0f, 0},     {100, 0, 0, 0, 0},          {-5, 0, 0, 0, 0},
        {0.2f, 1.0f, 1.0f, 0.5f, 1},
    };
    // The logarithm is the device's own approximation, so its error appears in both the expected
    // and the tested delays.
    const double lnB = fastLog2(float(B)) * 0.6931472f;
    EXPECT_NEAR(lnB, 5.5490756, 1e-4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base * 1000 + c.mask * 10 + c.spread);
        const auto d = makeDelay();
        d->setDelayTime(c.base);
        d->setSprayTime(c.spray);
        d->setTilt(c.tilt);
        d->setMask(c.mask);
        d->setStereoSpread(c.spread);
        d->nextFrame(false);
        // Tilt is a ramp over the logarithmic bin position o, from low at the first bin to high at
        // the last, with neither end negative. A tilt of 0.5 s rises from 0 to 187.5 frames, and
        // -0.3 s falls from 112.5 to 0. A spread of 1 reverses the ramp and 0.5 flattens it.
        const double v = (1 - 2 * c.spread) * c.tilt * frameRate;
        const double high = v >= 0 ? v : 0, low = v >= 0 ? 0 : -v;
        // The factor 0.9 keeps s away from -1 and 1, where the divisors 2s + 2 and 2 - 2s below
        // would be zero.
        const double s = 0.9 * c.mask;
        for (std::size_t k = 0; k < B; ++k) {
            const double o = fastLog2(float(k + 1)) * 0.6931472f / lnB;
            // A negative mask keeps the low bins and a positive one the high bins. At s = -0.9 the
            // weight is 1 - o / 0.2, which reaches 0 at o = 0.2; at s = 0.9 it stays 0 up to o =
            // 0.8. The branches meet at s = -0.5 (1 - o) and at s = 0.5 (o).
            double m = s == 0                  ? 1
                       : s > -1 && s <= -0.5   ? 1 - o / (2 * s + 2)
                       : s > -0.5 && s < 0     ? (o - 1) / (2 * s)
                       : s > 0 && s <= 0.5     ? o / (2 * s)
                       : s > 0.5 && s < 1      ? (o - 1) / (2 - 2 * s) + 1
                                               : 0;
            m = std::clamp(m, 0.0, 1.0);
            const double u = d->random[k];
            // Spread blends each bin's random value with its mirror image: 0 gives u, 1 gives 1 -
            // u, and 0.5 gives 0.5 for every bin.
            const double rho = (1 - c.spread) * u + (1 - u) * c.spread;
            // The mask weighs spray and tilt but not the base time, so a fully masked bin still
            // waits for the base: 0.05 s is 18.75 frames, rounded to 19.
            const double delay = m * (c.spray * frameRate * rho + low + (high - low) * o) + c.base * frameRate;
            const double expected = std::round(std::clamp(delay, 1.0, 1022.0));
            // Single against double precision: a value that lands within
            // rounding of a half may go either way.
            ASSERT_NEAR(double(d->line.delays[k]), expected, std::fabs(std::fmod(std::clamp(delay, 1.0, 1022.0), 1.0) - 0.5) < 1e-3 ? 1 : 0)
                << k;
            ASSERT_GE(d->line.delays[k], 1u);
            ASSERT_LE(d->line.delays[k], 1022u);
        }
    }
}

TEST(SpectralDelay, feeds_back_and_mixes_dry_and_wet)
{
    const auto d = makeDelay();
    d->feedback = 0.5f;
    d->dryGain = 0.25f;
    d->wetGain = 2;
    std::vector<Bin> in(B);
    in[7] = {1, 0};
    // The impulse gives 0.25 dry at once and 1 * 2 = 2 wet a frame later, and then halves each
    // frame. Feedback is taken before the wet gain; taken after it, the third value would be 2,
    // not 1.
    const float expected[] = {0.25f, 2, 1, 0.5f, 0.25f};
    for (const float e : expected) {
        const auto out = frame(*d, in);
        EXPECT_NEAR(out[7].real, e, 1e-6);
        EXPECT_NEAR(out[7].imag, 0, 1e-6);
        in[7] = {};
    }
}

TEST(SpectralDelay, continues_the_phase_only_with_both_magnitudes_present)
{
    using Line = kelmara::blocks::spectral::SpectralDelayLine<B, 1024>;
    // The result keeps the magnitude of r and takes the angle arg t + arg r - arg g, so the first
    // case gives -i. A g of 1e-7 or a t of zero has no usable angle, and r comes back unchanged.
    struct Case {
        std::complex<double> r, g, t;
        bool continued;
    } cases[] = {
        {{1, 0}, {0, 1}, {1, 0}, true},
        {std::polar(2.0, 0.3), std::polar(0.5, 1.1), std::polar(3.0, -2.0), true},
        {std::polar(2.0, 0.3), {1e-7, 0}, std::polar(3.0, -2.0), false},
        {std::polar(2.0, 0.3), std::polar(0.5, 1.1), {0, 0}, false},
    };
    for (const Case &c : cases) {
        const auto f = [](std::complex<double> z) { return Bin{float(z.real()), float(z.imag())}; };
        const Bin out = Line::continuePhase(f(c.r), f(c.g), f(c.t));
        const std::complex<double> expected =
            c.continued ? std::polar(std::abs(c.r), std::arg(c.t) + std::arg(c.r) - std::arg(c.g)) : c.r;
        EXPECT_NEAR(out.real, expected.real(), 1e-5);
        EXPECT_NEAR(out.imag, expected.imag(), 1e-5);
    }
}

TEST(SpectralDelay, reads_frames_written_at_a_trigger_without_phase_continuation)
{
    const auto d = makeDelay();
    std::mt19937 g(2);
    std::vector<std::vector<Bin>> inputs;
    std::vector<std::vector<Bin>> outputs;
    for (int t = 0; t < 12; ++t) {
        if (t == 10)
            d->setDelayTime(3 / frameRate); // from 1 frame to 3
        inputs.push_back(randomSpectrum(g, B));
        outputs.push_back(frame(*d, inputs.back(), t == 8));
    }
    // The continuation has to be still on here. Otherwise frame 11 would come out unturned because
    // the countdown had ended, and the check would say nothing about the trigger.
    ASSERT_TRUE(d->line.phaseCorrection);
    // Frame 10 reads frame 7: its magnitude, turned on from frame 9's output
    // (frame 8) by the change from frame 6 to 7.
    for (std::size_t k = 0; k < B; ++k) {
        const auto c = [](Bin b) { return std::complex<double>(b.real, b.imag); };
        const std::complex<double> expected =
            std::polar(std::abs(c(inputs[7][k])), std::arg(c(inputs[8][k])) + std::arg(c(inputs[7][k])) - std::arg(c(inputs[6][k])));
        ASSERT_NEAR(outputs[10][k].real, expected.real(), 1e-5) << k;
        ASSERT_NEAR(outputs[10][k].imag, expected.imag(), 1e-5) << k;
    }
    // Frame 11 reads frame 8, written at the trigger: as it was written.
    EXPECT_EQ(outputs[11], inputs[8]);
}

TEST(SpectralDelay, ends_the_phase_continuation_after_the_rearm_count)
{
    const auto d = makeDelay();
    for (std::size_t f = 1; f <= 75; ++f) {
        d->nextFrame(false);
        ASSERT_TRUE(d->line.phaseCorrection) << f;
    }
    d->nextFrame(false);
    EXPECT_FALSE(d->line.phaseCorrection);
    d->setTilt(0.1f);
    d->nextFrame(false);
    EXPECT_TRUE(d->line.phaseCorrection);
    // The count left is rearmCount + 1, which matches the run above: 75 frames with the
    // continuation on, and off at the 76th.
    EXPECT_EQ(d->rearm.remaining, 76u);
}

TEST(SpectralDelay, silences_bins_shifted_from_outside_the_spectrum)
{
    for (const float shift : {10.f, -10.f, 2.5f}) {
        SCOPED_TRACE(shift);
        const auto d = makeDelay();
        d->setFrequencyShift(shift);
        std::vector<Bin> ones(B, Bin{1, 0});
        // The first frame only fills the history, since the shortest delay is one frame; the
        // second reads it back.
        frame(*d, ones);
        const auto out = frame(*d, ones);
        for (std::size_t k = 0; k < B; ++k) {
            // Bin k reads from position k - shift and is silent when that lies outside 1 to 255. A
            // shift of 10 silences bins 0 to 10, -10 silences 246 to 256, and 2.5 silences 0 to 3.
            // Only the magnitude is compared elsewhere, because the shift also turns the phase.
            const float source = float(k) - shift;
            if (source < 1 || source > float(B - 2))
                ASSERT_EQ(out[k], Bin{}) << k;
            else
                ASSERT_NEAR(kelmara::dsp::abs(out[k]), 1, 1e-5) << k;
        }
    }
}

// A shift whose rotation is not a number turns by nothing instead: the
// output and the history stay numbers.
TEST(SpectralDelay, a_rotation_that_is_not_a_number_turns_by_nothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float shift : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(shift);
        const auto d = makeDelay();
        // Feedback writes delayed values back into the history, so a single NaN would keep
        // circulating. Four frames give it time to come round.
        d->feedback = 0.5f;
        d->setFrequencyShift(shift);
        // NaN compares unequal to everything, so equality with zero also rules out a NaN in the
        // step.
        EXPECT_EQ(d->shiftPhasorStep, Bin{}) << d->shiftPhasorStep.real << " " << d->shiftPhasorStep.imag;
        std::vector<Bin> ones(B, Bin{1, 0});
        for (int t = 0; t < 4; ++t) {
            const auto out = frame(*d, ones);
            for (std::size_t k = 0; k < B; ++k)
                ASSERT_TRUE(std::isfinite(out[k].real) && std::isfinite(out[k].imag)) << t << " " << k;
        }
        for (const Bin &b : d->line.history)
            ASSERT_TRUE(std::isfinite(b.real) && std::isfinite(b.imag));
    }
}

TEST(SpectralDelay, reset_clears_the_history_and_keeps_the_write_position)
{
    const auto d = makeDelay();
    std::mt19937 g(4);
    // After 100 frames the countdown from construction has run out, so the 76 expected below
    // cannot be left over from it.
    for (int t = 0; t < 100; ++t)
        frame(*d, randomSpectrum(g, B), t == 99);
    // Both values are copied before the reset, since they are the reference for what it has to
    // leave alone.
    const std::size_t write = d->line.writeIndex;
    const auto previous = d->line.previousOutput;
    d->reset();
    EXPECT_EQ(d->line.writeIndex, write);
    EXPECT_EQ(d->line.previousOutput, previous);
    EXPECT_TRUE(d->line.frameFlags[write]);
    EXPECT_TRUE(d->line.phaseCorrection);
    EXPECT_EQ(d->rearm.remaining, 76u);
    for (const Bin &b : d->line.history)
        ASSERT_EQ(b, Bin{});
}
