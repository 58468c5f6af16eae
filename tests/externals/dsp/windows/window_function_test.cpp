/*
 * Checks generated window tables against known points, cosine formulas and a Bessel function from
 * the reference header. A prototype carries a length and a shape; the helper here dispatches on
 * the shape and returns the table as doubles, so that float and double tables go through the same
 * checks. Further tests cover lengths 0 and 1, the narrowing to float, and the exception raised
 * when the Bessel value overflows.
 */
#include "externals/dsp/windows/window_function.h"

#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

using kelmara::dsp::Sampling;
using kelmara::dsp::WindowPrototype;
using kelmara::dsp::WindowPrototypes;
using kelmara::dsp::detail::WindowFunctionGenerator;

using dsp_reference::besselI0;

namespace {

// The shape variant selects the overload while the length travels in the generator object.
// Widening float to double is exact, so converting the table hides no float error.
template <typename T> std::vector<double> generate(const WindowPrototype &prototype)
{
    const auto table = std::visit(WindowFunctionGenerator<T>{prototype.length}, prototype.shape);
    return std::vector<double>(table.begin(), table.end());
}

WindowPrototype blackman(std::uint64_t n, Sampling s) { return {n, WindowPrototype::Blackman{s}}; }
WindowPrototype rectangular(std::uint64_t n) { return {n, WindowPrototype::Rectangular{}}; }

} // namespace

TEST(WindowFunction, gives_the_hann_points_of_both_samplings)
{
    // Symmetric sampling divides the turn by n - 1 and periodic by n. Length 5 symmetric and
    // length 4 periodic therefore share a quarter-turn step, and the periodic table is the
    // symmetric one without its last point.
    struct Case {
        std::uint64_t length;
        Sampling sampling;
        std::vector<double> expected;
    } cases[] = {
        {5, Sampling::Symmetric, {0, 0.5, 1, 0.5, 0}},
        {4, Sampling::Periodic, {0, 0.5, 1, 0.5}},
        {3, Sampling::Symmetric, {0, 1, 0}},
        {2, Sampling::Symmetric, {0, 0}},
        {2, Sampling::Periodic, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        const auto w = generate<double>(WindowPrototypes::makeHann(c.length, c.sampling));
        ASSERT_EQ(w.size(), c.expected.size());
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.expected[i], 1e-15) << i;
    }
}

TEST(WindowFunction, follows_the_cosine_forms_at_every_point)
{
    for (const Sampling s : {Sampling::Symmetric, Sampling::Periodic}) {
        const std::uint64_t n = 37;
        const double d = s == Sampling::Symmetric ? n - 1 : n;
        const auto hann = generate<double>(WindowPrototypes::makeHann(n, s));
        const auto black = generate<double>(blackman(n, s));
        for (std::uint64_t i = 0; i < n; ++i) {
            const double x = 2 * std::numbers::pi * i / d;
            EXPECT_NEAR(hann[i], 0.5 - 0.5 * std::cos(x), 1e-15);
            EXPECT_NEAR(black[i], 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x), 1e-15);
        }
        // 0.42 - 0.5 + 0.08 is zero on paper but may leave a rounding residue in binary, hence a
        // tolerance.
        EXPECT_NEAR(black[0], 0.0, 1e-16);
    }
}

TEST(WindowFunction, handles_lengths_zero_and_one_before_any_formula)
{
    // At length 1 the symmetric divisor n - 1 is zero, so the formulas would divide 0 by 0. The
    // expected single point is 1 for each shape.
    const WindowPrototype shapes[] = {WindowPrototypes::makeKaiser(1, 8.0), WindowPrototypes::makeHann(1, Sampling::Symmetric),
                                      blackman(1, Sampling::Symmetric), rectangular(1)};
    // Taken by value because the loop body overwrites the length with 0.
    for (WindowPrototype p : shapes) {
        EXPECT_EQ(generate<double>(p), std::vector<double>{1.0}) << p.shape.index();
        EXPECT_EQ(generate<float>(p), std::vector<double>{1.0}) << p.shape.index();
        p.length = 0;
        EXPECT_TRUE(generate<double>(p).empty()) << p.shape.index();
        EXPECT_TRUE(generate<float>(p).empty()) << p.shape.index();
    }
    EXPECT_EQ(generate<float>(rectangular(3)), (std::vector<double>{1, 1, 1}));
}

TEST(WindowFunction, kaiser_matches_the_bessel_power_series)
{
    for (const double beta : {0.0, 0.5, 5.65326, 12.26526, 30.0}) {
        for (const std::uint64_t n : {2u, 7u, 48u, 345u}) {
            SCOPED_TRACE(testing::Message() << "beta " << beta << " length " << n);
            const auto w = generate<double>(WindowPrototypes::makeKaiser(n, beta));
            ASSERT_EQ(w.size(), n);
            for (std::uint64_t i = 0; i < n; ++i) {
                // c runs from -1 at the first point to 1 at the last, so the root is 0 at both
                // ends and their value is 1 / I0(beta). The lengths start at 2, which keeps the
                // divisor nonzero.
                const double c = 2.0 * i / (n - 1) - 1.0;
                const double expected = besselI0(beta * std::sqrt(1 - c * c)) / besselI0(beta);
                // The tolerance scales with the value because the edges get tiny: for beta 30 they
                // are near 1e-12, where a fixed 1e-13 would accept a large relative error.
                ASSERT_NEAR(w[i], expected, 1e-13 * expected) << i;
                ASSERT_NEAR(w[i], w[n - 1 - i], 1e-13 * w[i]) << "symmetric at " << i;
            }
            EXPECT_NEAR(w[0], 1 / besselI0(beta), 1e-13);
            // Only an odd length has a point exactly in the middle: for 7, index 3 gives c = 2 * 3
            // / 6 - 1 = 0.
            if (n % 2) {
                EXPECT_NEAR(w[n / 2], 1.0, 1e-15);
            }
        }
    }
    // With beta 0 numerator and denominator are both I0(0) = 1, so the window is flat and exactly
    // 1.
    for (const double v : generate<double>(WindowPrototypes::makeKaiser(9, 0.0)))
        EXPECT_EQ(v, 1.0);
}

TEST(WindowFunction, float_tables_are_the_double_values_narrowed)
{
    const WindowPrototype shapes[] = {WindowPrototypes::makeKaiser(101, 9.5),
                                      WindowPrototypes::makeHann(64, Sampling::Periodic),
                                      blackman(33, Sampling::Symmetric)};
    for (const WindowPrototype &p : shapes) {
        const auto d = generate<double>(p);
        const auto f = generate<float>(p);
        ASSERT_EQ(d.size(), f.size());
        // Equality is exact: the float table has to be the double result rounded once, not the
        // outcome of arithmetic done in float.
        for (std::size_t i = 0; i < d.size(); ++i)
            EXPECT_EQ(f[i], static_cast<float>(d[i])) << p.shape.index() << " at " << i;
    }
}

TEST(WindowFunction, a_bessel_overflow_raises_the_numeric_error)
{
    // I0(x) grows like e^x / sqrt(2 pi x). At 714 its logarithm is about 709.80, just past the
    // 709.78 of the largest double, while at 700 it still fits.
    for (const double beta : {714.0, 1e4}) {
        try {
            // A float table is requested, yet the message checked below names the double function,
            // since the Bessel values are computed in double.
            generate<float>(WindowPrototypes::makeKaiser(16, beta));
            // Reached only if no exception was thrown; without it a silent success would pass.
            ADD_FAILURE() << "no error for beta " << beta;
        } catch (const std::overflow_error &e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("boost::math::cyl_bessel_i<double>(double,double)"), std::string::npos) << what;
            EXPECT_NE(what.find("numeric overflow"), std::string::npos) << what;
        }
    }
    // Just below the overflow the table is finite.
    const auto w = generate<double>(WindowPrototypes::makeKaiser(5, 700.0));
    EXPECT_EQ(w[2], 1.0);
    // The edge is 1 / I0(700), roughly 1e-302, which is still above the smallest normal double.
    EXPECT_GT(w[0], 0.0);
}
