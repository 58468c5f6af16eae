// The half-band filters against their all-pass sections evaluated in
// double, the oscillator's steps, ring modulation and its saturating form,
// the carriers' chase, and frequency shifting, measured by DFT.
#include "externals/dsp/blocks/shifter/ring_modulator.h"

#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::shifter;
using cd = std::complex<double>;

constexpr double rate = 48000.0;
constexpr double pi = std::numbers::pi;
// At 48 kHz this is 0.1 s: 700 Hz makes 70 cycles in it and 1300 Hz makes 130, so neighbouring
// components do not leak into a measurement.
constexpr std::size_t period = 4800; // whole cycles of every multiple of 10 Hz

// 0.5 (A0(z^2) + z^-1 A1(z^2)) of the tabled sections at w radians per sample.
cd halfBand(double w)
{
    // The coefficients alternate between the two branches in rising order, and each belongs to one
    // section in z^-2.
    const double first[4] = {0.077115081, 0.48207062, 0.79682046, 0.94125146};
    const double second[4] = {0.26596853, 0.66510415, 0.88410151, 0.98200542};
    // Despite its name this is z^-2 on the unit circle, a delay of two samples at w radians each.
    const cd z2 = std::polar(1.0, -2.0 * w);
    cd a0 = 1, a1 = 1;
    for (int k = 0; k < 4; ++k) {
        // Each factor has magnitude 1 and changes only the phase. The filtering comes from the
        // final sum, where the branches agree in the pass band and cancel in the stop band: at w =
        // 0 every factor is 1 and the result is 0.5 * (1 + 1) = 1.
        a0 *= (first[k] + z2) / (1.0 + first[k] * z2);
        a1 *= (second[k] + z2) / (1.0 + second[k] * z2);
    }
    return 0.5 * (a0 + std::polar(1.0, -w) * a1);
}

double omega(double hz) { return 2.0 * pi * hz / rate; }

// The complex component at hz of the last `period` samples of y.
cd component(const std::vector<double> &y, double hz)
{
    // The runs are whole multiples of the period long, so the tail starts where a sine at a
    // multiple of 10 Hz is back at phase 0. The comparisons with sineComponent depend on that.
    const std::vector<double> tail(y.end() - static_cast<long>(period), y.end());
    return 2.0 * dsp_reference::dft(tail, omega(hz)) / static_cast<double>(period);
}

// Left and right outputs of n samples of a sine at hz (right at 0.5 of it).
struct run {
    std::vector<double> left, right;
};
// The right channel carries half the left, so crosstalk or swapped lanes would change the measured
// amplitudes. The tick callable owns the update schedule and may set frequencies before it
// processes a sample.
run play(const std::function<Pair(const Pair &)> &tick, double hz, std::size_t n, double a = 1.0)
{
    run r;
    for (std::size_t i = 0; i < n; ++i) {
        // The angle is computed from the index in double for every sample, so no phase error
        // builds up over long runs.
        const auto x = static_cast<float>(a * std::sin(omega(hz) * static_cast<double>(i)));
        const Pair y = tick({x, 0.5f * x});
        r.left.push_back(y.left);
        r.right.push_back(y.right);
    }
    return r;
}

// The component of a sine of amplitude 1 and phase 0.
cd sineComponent(double) { return cd(0, -1); }

TEST(shifter_half_band, base_rate_response_follows_the_sections)
{
    for (double hz : {100.0, 1000.0, 6000.0, 11000.0, 12000.0, 13000.0, 18000.0}) {
        ShifterHalfBandFilter f;
        const auto r = play([&](const Pair &x) {
            const V y = f.tick(V(x.left, x.right, 7.0f, 7.0f));
            // The 7s in the upper lanes must not reach the output: lane 2 has to repeat lane 0,
            // whatever was passed in there.
            EXPECT_EQ(y[2], y[0]);
            return Pair{y[0], y[1]};
        }, hz, 2 * period);
        const cd expected = halfBand(omega(hz)) * sineComponent(hz);
        EXPECT_NEAR(std::abs(component(r.left, hz) - expected), 0.0, 2e-4) << hz;
        EXPECT_NEAR(std::abs(component(r.right, hz) - 0.5 * expected), 0.0, 2e-4) << hz;
    }
    // Half a band: 1 at DC, 1/sqrt(2)'s power point at a quarter of the rate.
    EXPECT_NEAR(std::abs(halfBand(0.0)), 1.0, 1e-9);
    EXPECT_LT(std::abs(halfBand(omega(18000))), 1e-3);
}

TEST(shifter_half_band, up_then_down_is_the_response_twice_at_the_double_rate)
{
    for (double hz : {100.0, 1000.0, 5000.0, 15000.0}) {
        ShifterHalfBandFilter up, down;
        const auto r = play([&](const Pair &x) {
            // Nothing acts between the two filters, so the result shows their combined response
            // alone. They are separate objects because each needs its own states.
            const V y = down.tickDownSample(up.tickUpSample(V(x.left, x.right, 0.0f, 0.0f)));
            return Pair{y[0], y[1]};
        }, hz, 2 * period);
        // At the double rate the same frequency has half the angle per sample.
        const cd h = halfBand(omega(hz) / 2.0);
        // The image at the double rate folds back at the response's stop band.
        const cd image = halfBand(pi - omega(hz) / 2.0);
        const cd expected = h * h * sineComponent(hz);
        // The image passes both filters, so its size is the squared magnitude of the response
        // there, which is what std::norm returns. For 15000 Hz the image lies at 33000 Hz of the
        // 96 kHz rate.
        EXPECT_NEAR(std::abs(component(r.left, hz) - expected), 0.0, 2e-4 + 2.0 * std::norm(image)) << hz;
    }
}

TEST(shifter_half_band, reset_clears_every_state)
{
    ShifterHalfBandFilter f, fresh;
    // All three entry points run, with different values per lane, so that the states hold
    // something for reset to clear.
    for (int i = 0; i < 100; ++i) {
        f.tick(V(1.0f));
        f.tickUpSample(V(0.5f));
        f.tickDownSample(V(-0.5f, 0.25f, 1.0f, 2.0f));
    }
    f.reset();
    for (int i = 0; i < 10; ++i) {
        const V x(static_cast<float>(i), 1.0f, 2.0f, 3.0f);
        // The comparison is with a filter that has not run before. Anything left in the states
        // this call reads would make the outputs differ, and the check is exact.
        const V a = f.tickDownSample(x), b = fresh.tickDownSample(x);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(a[k], b[k]) << i;
    }
}

TEST(quadrature_oscillator, steps_twice_the_angle_with_the_second_phase_between)
{
    QuadratureOscillator o;
    // Pair 0 is the left channel, which uses lanes 0 and 2. The angle is per double-rate sample,
    // so one rotate, covering two of them, turns by 0.2.
    o.setFrequencyRadiansOf2XOversampledPair(0, 0.1f);
    EXPECT_FLOAT_EQ(o.cosStep[0], std::cos(0.2f));
    EXPECT_FLOAT_EQ(o.sinStep[2], std::sin(0.2f));
    // Lane 1 belongs to the other channel, which has not been given a frequency. A step cosine of
    // 1 means it stands still.
    EXPECT_EQ(o.cosStep[1], 1.0f);
    EXPECT_FLOAT_EQ(o.re[2], std::cos(0.1f));
    EXPECT_FLOAT_EQ(o.im[2], std::sin(0.1f));
    for (int i = 0; i < 1000; ++i)
        o.rotate();
    // 1,000 steps of 0.2 and 0.1 ahead of them.
    EXPECT_NEAR(o.re[0], std::cos(200.0), 2e-4);
    EXPECT_NEAR(o.im[2], std::sin(200.1), 2e-4);
    EXPECT_EQ(o.re[1], 1.0f);
}

// The filters and the oscillator must be declared before ring, since members are initialised in
// declaration order and ring is built from them. The ring modulator turns this same oscillator,
// which lets the tests read the carrier from the fixture.
struct ring_fixture {
    ShifterHalfBandFilter up, down;
    QuadratureOscillator oscillator;
    RingModulator ring{static_cast<float>(rate), up, down, oscillator};
};

TEST(ring_modulator, gives_sum_and_difference_at_half_amplitude)
{
    ring_fixture f;
    f.ring.setFrequency({300.0f, 300.0f});
    std::size_t i = 0;
    const auto r = play([&](const Pair &x) {
        // The frequency is sent again every 32 samples, the interval at which the shifter block
        // hands on its values.
        if (i++ % 32 == 0)
            f.ring.setFrequency({300.0f, 300.0f});
        return f.ring.tick(x);
    }, 1000, 4 * period);
    // A product of sines splits into two halves: 1000 Hz times a 300 Hz carrier gives 700 and 1300
    // Hz at 0.5 each, and 0.25 on the right, whose input is half as large. Nothing may remain at
    // 1000 Hz.
    for (double hz : {700.0, 1300.0}) {
        EXPECT_NEAR(std::abs(component(r.left, hz)), 0.5, 2e-3) << hz;
        EXPECT_NEAR(std::abs(component(r.right, hz)), 0.25, 2e-3) << hz;
    }
    EXPECT_LT(std::abs(component(r.left, 1000)), 1e-3);
    EXPECT_LT(std::abs(component(r.right, 1000)), 1e-3);
}

TEST(ring_modulator, a_carrier_at_zero_settles_at_one_from_any_phase)
{
    for (float start : {300.0f, 2345.0f, 11000.0f}) {
        ring_fixture f;
        // The sides start at different frequencies, so that their carriers stand at different
        // phases when the frequency drops to 0.
        f.ring.setFrequency({start, start * 1.5f});
        for (int i = 0; i < 1000; ++i)
            f.ring.tick({0.0f, 0.0f});
        // The approach to phase 0 takes place over repeated frequency updates, so the loop keeps
        // sending 0 for four seconds instead of setting it once.
        for (int i = 0; i < 4 * 48000; ++i) {
            if (i % 32 == 0)
                f.ring.setFrequency({0.0f, 0.0f});
            f.ring.tick({0.0f, 0.0f});
        }
        for (int lane = 0; lane < 4; ++lane) {
            // An angle of 0 means a carrier value of 1 in all four lanes. Any other resting angle
            // would leave a fixed gain error in the output.
            const double angle = std::atan2(f.oscillator.im[lane], f.oscillator.re[lane]);
            EXPECT_LT(std::abs(angle), 1e-3) << start << " " << lane;
        }
        // Settled, the ring modulator is the two filters alone.
        const auto r = play([&](const Pair &x) {
            f.ring.setFrequency({0.0f, 0.0f});
            return f.ring.tick(x);
        }, 1000, 2 * period);
        const cd h = halfBand(omega(1000) / 2.0);
        EXPECT_NEAR(std::abs(component(r.left, 1000) - h * h * sineComponent(1000)), 0.0, 2e-3) << start;
    }
}

TEST(ring_modulator, the_right_carrier_chases_the_left_at_equal_frequencies)
{
    ring_fixture f;
    const float hz = 440.0f;
    // The right's second phase starts a step behind the left's.
    f.ring.setFrequency({hz, hz});
    // This is the angle per double-rate sample, 2 * pi * 440 / 96000, or about 0.0288.
    const double w = hz * pi / rate;
    EXPECT_NEAR(std::arg(cd(f.oscillator.re[2], f.oscillator.im[2])), w, 1e-6);
    // Lane 3 is the right side's second phase. After the first update it is still at 0 while lane
    // 2 is already one step ahead, and the chase below has to close that gap.
    EXPECT_EQ(f.oscillator.im[3], 0.0f);
    for (int i = 0; i < 48000; ++i) {
        if (i % 32 == 0)
            f.ring.setFrequency({hz, hz});
        f.ring.tick({0.0f, 0.0f});
    }
    for (int phase : {0, 2}) {
        const cd l(f.oscillator.re[phase], f.oscillator.im[phase]), r(f.oscillator.re[phase + 1],
                                                                       f.oscillator.im[phase + 1]);
        // Multiplying by the conjugate gives the phase difference directly, with no wrap to
        // handle. The limit is about 0.0008 radians.
        EXPECT_LT(std::abs(std::arg(l * std::conj(r))), 40.0 / rate) << phase;
    }
    // Apart, each side keeps its own frequency.
    f.ring.setFrequency({hz, 2.0f * hz});
    // The right side now runs at twice the frequency, and a stored step covers two double-rate
    // samples: 2 * 2w = 4w. A carrier still tied to the left would show 2w.
    EXPECT_NEAR(std::acos(f.oscillator.cosStep[1]), 4.0 * w, 1e-5);
}

TEST(ring_modulator, saturation_shapes_before_and_after_the_carrier)
{
    const auto shape = [](double b) {
        b = std::clamp(b, -1.5, 1.5);
        // The cubic meets its limit smoothly: at 1.5 it gives 1.5 - 0.5 = 1, and its slope there
        // is 0. An input of 3 is clamped to 1.5 and leaves the first stage as 1, and the second
        // makes it 0.85185.
        return b - 4.0 / 27.0 * b * b * b;
    };
    // The carrier at rest is 1: a constant input comes out shaped twice.
    for (double x : {1.0, 0.5, -0.8, 3.0}) {
        ring_fixture f;
        f.ring.setDriveDb(0.0f);
        EXPECT_EQ(f.ring.driveGain(), 1.0f);
        Pair y;
        // The constant input has to run until the filters have settled. Their gain at DC is 1, so
        // only the two shaping stages remain in the result.
        for (int i = 0; i < 4000; ++i)
            y = f.ring.tickSaturated({static_cast<float>(x), static_cast<float>(-x)});
        EXPECT_NEAR(y.left, shape(shape(x)), 1e-4) << x;
        EXPECT_NEAR(y.right, shape(shape(-x)), 1e-4) << x;
    }
    EXPECT_NEAR(shape(1.0), 0.85185, 1e-5);
    EXPECT_EQ(shape(1.5), 1.0);

    // 24 dB into full scale: both stages clamp, so nothing passes 1 before
    // the down-sampler, and little after it.
    ring_fixture f;
    f.ring.setDriveDb(24.0f);
    // This is a gain of about 15.85, so the sine passes the clamp at 1.5 once it exceeds roughly
    // 0.095.
    EXPECT_NEAR(f.ring.driveGain(), std::pow(10.0, 24.0 / 20.0), 1e-4);
    f.ring.setFrequency({300.0f, 300.0f});
    double peak = 0.0;
    for (std::size_t i = 0; i < 48000; ++i) {
        const auto x = static_cast<float>(std::sin(omega(1000) * static_cast<double>(i)));
        const Pair y = f.ring.tickSaturated({x, x});
        peak = std::max({peak, std::abs(double(y.left)), std::abs(double(y.right))});
    }
    EXPECT_GT(peak, 0.9);
    // The margin above 1 is for the down-sampling filter, which can overshoot on the steep edges
    // of a clipped wave.
    EXPECT_LT(peak, 1.1);
}

// As in ring_fixture, the filters and the oscillator come before the object built from them and
// must outlive its use.
struct shifter_fixture {
    ShifterHalfBandFilter first, second;
    QuadratureOscillator oscillator;
    FrequencyShifter shifter{static_cast<float>(rate), first, second, oscillator};
};

TEST(frequency_shifter, moves_a_sine_by_the_shift)
{
    // The rows cover shifts both ways, sides moving in opposite directions, and one side at rest
    // while the other moves.
    const struct {
        float left, right;
    } rows[] = {{100.0f, 100.0f}, {-100.0f, -100.0f}, {250.0f, -300.0f}, {0.0f, 500.0f}};
    for (const auto &r : rows) {
        shifter_fixture f;
        std::size_t i = 0;
        const auto y = play([&](const Pair &x) {
            if (i++ % 32 == 0)
                f.shifter.setFrequency({r.left, r.right});
            return f.shifter.tick(x);
        }, 1000, 4 * period);
        // The expected level falls by 1 dB per 1000 Hz of upward shift and rises for downward
        // shifts: 250 Hz gives about 0.972 and -300 Hz about 1.035.
        const double gl = std::pow(10.0, -r.left / 20000.0), gr = std::pow(10.0, -r.right / 20000.0);
        EXPECT_NEAR(std::abs(component(y.left, 1000.0 + r.left)), gl, 5e-3) << r.left;
        EXPECT_NEAR(std::abs(component(y.right, 1000.0 + r.right)), 0.5 * gr, 5e-3) << r.right;
        // At a shift of 0 the original, the wanted and the mirrored frequency are all 1000 Hz, so
        // a check for silence there would contradict the one above.
        if (r.left != 0.0f) {
            EXPECT_LT(std::abs(component(y.left, 1000.0)), 5e-3) << r.left;
            // The mirrored sideband must vanish. This separates a frequency shift from ring
            // modulation, which keeps both sidebands.
            EXPECT_LT(std::abs(component(y.left, 1000.0 - r.left)), 5e-3) << r.left;
        }
        EXPECT_LT(std::abs(component(y.right, 1000.0 - r.right)), 5e-3) << r.right;
        EXPECT_FLOAT_EQ(f.shifter.outputGain()[2], static_cast<float>(2.0 * gl));
        EXPECT_FLOAT_EQ(f.shifter.outputGain()[3], static_cast<float>(2.0 * gr));
    }
}

TEST(frequency_shifter, no_shift_settles_to_the_input)
{
    shifter_fixture f;
    // Carriers that have already turned make the case harder: after a return to 0 they must settle
    // from an arbitrary phase.
    f.shifter.setFrequency({300.0f, -40.0f});
    for (int i = 0; i < 1000; ++i)
        f.shifter.tick({0.0f, 0.0f});
    std::size_t i = 0;
    const auto y = play([&](const Pair &x) {
        if (i++ % 32 == 0)
            f.shifter.setFrequency({0.0f, 0.0f});
        return f.shifter.tick(x);
    }, 1000, 48000 * 3);
    // Only magnitudes are compared, because the filters still turn the phase of the signal. The
    // level law gives exactly 1 at a shift of 0.
    EXPECT_NEAR(std::abs(component(y.left, 1000.0)), 1.0, 5e-3);
    EXPECT_NEAR(std::abs(component(y.right, 1000.0)), 0.5, 5e-3);
}

} // namespace
