/*
 * Checks how Matrix stores its elements and how solve handles a 4 by 4 system in each of two lanes
 * at once. lanes packs two plain systems into one matrix and one column, solve works on both, and
 * the results are compared lane by lane with known answers or with eliminate, a separate solver on
 * plain arrays.
 */
#include "externals/dsp/matrix.h"

#include "externals/dsp/vec.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

using kelmara::dsp::Matrix;
using V2d = kelmara::dsp::Vec<double, 2>;

namespace {

using Grid = std::array<std::array<double, 4>, 4>;
using Column = std::array<double, 4>;

// The reference: Gaussian elimination with partial pivoting in double.
Column eliminate(Grid a, Column b)
{
    // a and b are copies, so the work is done in place. Taking the largest entry of the column as
    // pivot keeps the factors at most 1 in size and avoids a zero divisor as long as the system is
    // regular.
    for (int k = 0; k < 4; ++k) {
        int pivot = k;
        for (int i = k + 1; i < 4; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[pivot][k]))
                pivot = i;
        std::swap(a[k], a[pivot]);
        // The right-hand side moves with its row, or b would belong to another equation.
        std::swap(b[k], b[pivot]);
        for (int i = k + 1; i < 4; ++i) {
            const double f = a[i][k] / a[k][k];
            // Columns left of k are already eliminated, so the subtraction can begin at k.
            for (int j = k; j < 4; ++j)
                a[i][j] -= f * a[k][j];
            b[i] -= f * b[k];
        }
    }
    Column x{};
    // Solved from the last row up, because x[i] needs the values with a higher index.
    for (int i = 3; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < 4; ++j)
            sum -= a[i][j] * x[j];
        x[i] = sum / a[i][i];
    }
    return x;
}

// Two systems, one per lane.
std::pair<Matrix<V2d, 4, 4>, Matrix<V2d, 4, 1>> lanes(const Grid &a0, const Column &b0, const Grid &a1, const Column &b1)
{
    Matrix<V2d, 4, 4> A;
    Matrix<V2d, 4, 1> b;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            A(i, j) = V2d(a0[i][j], a1[i][j]);
        b(i, 0) = V2d(b0[i], b1[i]);
    }
    return {A, b};
}

} // namespace

TEST(Matrix, stores_elements_row_by_row)
{
    Matrix<float, 2, 3> m;
    m(1, 2) = 5.f;
    m(0, 1) = 2.f;
    // With three columns, (1, 2) is element 1 * 3 + 2 = 5.
    EXPECT_EQ(m.elements[5], 5.f);
    EXPECT_EQ(m.elements[1], 2.f);
    EXPECT_EQ(sizeof(Matrix<V2d, 4, 1>), 4 * sizeof(V2d));
}

TEST(Solve, the_identity_returns_b)
{
    const Grid identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const Column b{3, -1, 0.5, 7};
    const auto [A, B] = lanes(identity, b, identity, {1, 2, 3, 4});
    const auto x = kelmara::dsp::solve(A, B);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(x(i, 0)[0], b[i]);
        EXPECT_EQ(x(i, 0)[1], i + 1.0);
    }
}

TEST(Solve, each_lane_matches_gaussian_elimination)
{
    // Fixed pseudo-random systems and a few with a zero in a pivot position
    // (no pivoting here, so the closed form must not depend on one).
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::vector<std::pair<Grid, Column>> systems;
    for (int n = 0; n < 50; ++n) {
        Grid a;
        Column b;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                a[i][j] = value(random);
            b[i] = value(random);
        }
        systems.push_back({a, b});
    }
    systems.push_back({{{{0, 1, 2, 3}, {1, 0, 1, 2}, {2, 1, 0, 1}, {3, 2, 1, 0}}}, {1, 2, 3, 4}});
    // Each diagonal entry is zero here. The matrix reverses the order, so the solution is 4, 3, 2,
    // 1.
    systems.push_back({{{{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}}, {1, 2, 3, 4}});
    // Neighbours share a call, so each system but the first and last is solved once in either
    // lane, beside a different partner.
    for (std::size_t n = 0; n + 1 < systems.size(); ++n) {
        SCOPED_TRACE(n);
        const auto &[a0, b0] = systems[n];
        const auto &[a1, b1] = systems[n + 1];
        const auto [A, B] = lanes(a0, b0, a1, b1);
        const auto x = kelmara::dsp::solve(A, B);
        const Column r0 = eliminate(a0, b0), r1 = eliminate(a1, b1);
        for (int i = 0; i < 4; ++i) {
            // The tolerance is absolute near 0 and relative for large values, which nearly
            // singular random systems can produce.
            EXPECT_NEAR(x(i, 0)[0], r0[i], 1e-9 * (1 + std::fabs(r0[i])));
            EXPECT_NEAR(x(i, 0)[1], r1[i], 1e-9 * (1 + std::fabs(r1[i])));
        }
    }
}

TEST(Solve, a_singular_lane_gives_non_finite_values_and_leaves_the_other)
{
    // The first two rows are equal, so the determinant is 0. All four entries of this lane must
    // show it as infinity or NaN.
    const Grid singular{{{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 1, 0, 1}, {2, 0, 1, 1}}};
    // Each b equals its diagonal entry and these are powers of two, so the answer 1 is exact and
    // can be compared by equality.
    const Grid regular{{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 16}}};
    const auto [A, B] = lanes(singular, {1, 1, 1, 1}, regular, {2, 4, 8, 16});
    const auto x = kelmara::dsp::solve(A, B);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(std::isfinite(x(i, 0)[0])) << i;
        EXPECT_EQ(x(i, 0)[1], 1.0) << i;
    }
}
