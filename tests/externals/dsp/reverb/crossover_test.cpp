/*
 * Compares the eight-band crossover with a model of its analog sections computed in double.
 * sections() evaluates one split at one frequency, band() multiplies the seven splits into a
 * band's response, and impulseResponses() measures the real bands for the DFT. at() prepares a
 * crossover by writing the frequencies and the rate first and calling updateStages() afterwards,
 * since the stage coefficients come from those fields. The last tests cover clamping and the
 * handling of states.
 */
#include "externals/dsp/reverb/crossover.h"

#include "externals/dsp/stereo_pair.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using kelmara::dsp::Crossover;
using kelmara::dsp::StereoPair;
using Pair = StereoPair<float>;
using dsp_reference::dft;
using cd = std::complex<double>;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double rate = 48000;

// The Butterworth sections (k = sqrt 2) at f through the bilinear transform
// prewarped to f: s = (1 - z^-1) / ((1 + z^-1) tan(pi f / rate)).
struct Analog {
    cd lp2, bp, ap;
    cd lp4() const { return lp2 * lp2; }
    // With d = s^2 + sqrt(2) s + 1 this difference reduces to s^4 / d^2, the fourth-order
    // high-pass. It also makes lp4 + hp4 equal to ap, which is why the bands add up to an
    // all-pass.
    cd hp4() const { return 1.0 - 2 * std::sqrt(2.0) * bp - lp4(); }
};

Analog sections(double f, double w)
{
    // The limit lies just below pi, so the tangent of half of it stays finite for frequencies at
    // or above half the rate.
    const double t = std::tan(std::min(2 * pi * f / rate, 3.1337388) / 2);
    const cd zinv = std::polar(1.0, -w);
    // The divisor vanishes at w = pi, so callers keep w below it.
    const cd s = (1.0 - zinv) / ((1.0 + zinv) * t);
    const cd d = s * s + std::sqrt(2.0) * s + 1.0;
    return {1.0 / d, s / d, (s * s - std::sqrt(2.0) * s + 1.0) / d};
}

// Band j: the high-passes of the splits below it, its own low-pass, the
// all-passes of the splits above it (band 7 has no low-pass).
cd band(const std::array<double, 7> &f, int j, double w)
{
    cd h = 1;
    // Band 2, for example, takes hp4 at f[0] and f[1], lp4 at f[2] and ap at f[3] to f[6]. For j =
    // 7 the index never equals j, which leaves seven high-passes.
    for (int i = 0; i < 7; ++i) {
        const Analog a = sections(f[i], w);
        h *= i < j ? a.hp4() : i == j ? a.lp4() : a.ap;
    }
    return h;
}

std::array<std::vector<double>, 8> impulseResponses(Crossover<Pair, 8> &x, int length)
{
    std::array<std::vector<double>, 8> h;
    for (int n = 0; n < length; ++n) {
        const auto bands = x.tick(n == 0 ? Pair(1.f, -1.f) : Pair(0.f));
        for (int j = 0; j < 8; ++j) {
            h[j].push_back(bands[j].left);
            // The right channel receives the negated impulse, so exact negation shows that both
            // channels run the same arithmetic.
            EXPECT_EQ(bands[j].right, -bands[j].left);
        }
    }
    return h;
}

Crossover<Pair, 8> at(const std::array<double, 7> &f)
{
    Crossover<Pair, 8> x;
    for (int i = 0; i < 7; ++i)
        x.frequencies[i] = Pair(float(f[i]));
    x.sampleRate = Pair(float(rate));
    x.updateStages();
    return x;
}

} // namespace

TEST(Crossover, each_band_is_its_analog_prototype_through_the_bilinear_transform)
{
    const std::array<double, 7> f = {100, 250, 600, 1500, 3500, 8000, 15000};
    auto x = at(f);
    // The length must outlast the ringing of the 100 Hz split, or the cut tail would count as an
    // error.
    const auto h = impulseResponses(x, 16384);
    for (double w = 0.001; w < pi; w *= 1.25) {
        cd sum = 0;
        for (int j = 0; j < 8; ++j) {
            const cd measured = dft(h[j], w);
            EXPECT_LT(std::abs(measured - band(f, j, w)), 2e-4) << "band " << j << " at " << w;
            sum += measured;
        }
        // Adding the bands from the top joins lp4 and hp4 of each split into its ap, leaving a
        // product of seven all-passes with magnitude one.
        cd allpasses = 1;
        for (const double fi : f)
            allpasses *= sections(fi, w).ap;
        EXPECT_LT(std::abs(sum - allpasses), 2e-4) << w;
        EXPECT_NEAR(std::abs(sum), 1.0, 2e-4) << w;
    }
}

TEST(Crossover, equal_frequencies_split_off_the_fourth_order_low_pass)
{
    const std::array<double, 7> f = {2000, 2000, 2000, 2000, 2000, 2000, 2000};
    auto x = at(f);
    const auto h = impulseResponses(x, 8192);
    for (double w = 0.002; w < pi; w *= 1.4) {
        const Analog a = sections(2000, w);
        // Band 0 also passes six all-passes, so just its magnitude can be compared with lp4.
        EXPECT_NEAR(std::abs(dft(h[0], w)), std::abs(a.lp4()), 2e-4) << w;
        EXPECT_LT(std::abs(dft(h[7], w) - std::pow(a.hp4(), 7)), 2e-4) << w;
        cd sum = 0;
        for (const auto &b : h)
            sum += dft(b, w);
        EXPECT_LT(std::abs(sum - std::pow(a.ap, 7)), 2e-4) << w;
    }
}

TEST(Crossover, clamps_frequencies_at_the_nyquist_angle)
{
    auto x = at({1000, 24000, 30000, 1e6, 100, 100, 100});
    // 24000 Hz is already an angle of pi at this rate, so the entries 1 to 3 all end at the same
    // limit.
    const float clamped = 2 * kelmara::dsp::prewarpedTangent(3.1337388f);
    EXPECT_EQ(x.coefficients[1].left, clamped);
    EXPECT_EQ(x.coefficients[2].left, clamped);
    EXPECT_EQ(x.coefficients[3].right, clamped);
    EXPECT_NEAR(x.coefficients[0].left, 2 * std::tan(pi * 1000 / rate), 1e-6);
    EXPECT_TRUE(std::isfinite(clamped));
}

TEST(Crossover, update_stages_keeps_the_states)
{
    auto x = at({100, 200, 400, 800, 1600, 3200, 6400});
    auto y = x;
    for (int n = 0; n < 100; ++n) {
        x.tick(Pair(std::sin(0.1f * float(n))));
        y.tick(Pair(std::sin(0.1f * float(n))));
    }
    for (auto *c : {&x, &y})
        c->frequencies[3] = Pair(900.f);
    x.updateStages();
    // y receives the new coefficients by plain assignment, which cannot touch its states, and so
    // serves as the reference for updateStages() on x.
    y.coefficients = x.coefficients;
    for (int n = 0; n < 10; ++n) {
        const auto a = x.tick(Pair(0.f)), b = y.tick(Pair(0.f));
        for (int j = 0; j < 8; ++j)
            ASSERT_EQ(a[j], b[j]) << n << " band " << j;
        // With silent input a nonzero band can come from kept states alone; otherwise two cleared
        // filters would also agree.
        ASSERT_NE(a[3], Pair(0.f));
    }
    x.reset();
    for (const Pair &b : x.tick(Pair(0.f)))
        EXPECT_EQ(b, Pair(0.f));
}
