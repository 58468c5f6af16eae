/*
 * Checks the eigendecomposition of symmetric 3 x 3 matrices against cases with known answers.
 * Eigenvalues are expected in descending order, each with a unit eigenvector whose sign is free in
 * general, so most vectors are compared as lines. The return value tells whether the iteration
 * converged.
 */
#include "externals/geometry/pmp/algorithms/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using pmp::Matrix;
using M3 = Matrix<double, 3, 3>;
using V3 = Matrix<double, 3, 1>;

M3 matrix(const double (&rows)[3][3])
{
    M3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m(i, j) = rows[i][j];
    return m;
}

// Gathers the output arguments in one value; the numbers mean something only when ok is true, so
// tests assert it first.
struct Eigen3 {
    bool ok;
    double e1, e2, e3;
    V3 v1, v2, v3;
};

Eigen3 decompose(const M3 &m)
{
    Eigen3 r{};
    r.ok = pmp::symmetric_eigendecomposition(m, r.e1, r.e2, r.e3, r.v1, r.v2, r.v3);
    return r;
}

// Same line through the origin, either direction.
void expect_parallel(const V3 &a, const V3 &b)
{
    // For unit vectors the dot product is 1 or -1 exactly when they are parallel, so a result of
    // the wrong length fails as well.
    EXPECT_NEAR(std::fabs(pmp::dot(a, b)), 1.0, 1e-9) << a[0] << " " << a[1] << " " << a[2];
}

TEST(SymmetricEigendecomposition, closed_form_block_matrix)
{
    // [[2,1],[1,2]] has 3 along (1,1) and 1 along (1,-1); z stands alone with 5.
    const Eigen3 r = decompose(matrix({{2, 1, 0}, {1, 2, 0}, {0, 0, 5}}));
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.e1, 5, 1e-12);
    EXPECT_NEAR(r.e2, 3, 1e-12);
    EXPECT_NEAR(r.e3, 1, 1e-12);
    const double h = std::sqrt(0.5);
    expect_parallel(r.v1, V3(0, 0, 1));
    expect_parallel(r.v2, V3(h, h, 0));
    expect_parallel(r.v3, V3(h, -h, 0));
}

TEST(SymmetricEigendecomposition, turned_diagonal_recovers_values_and_axes)
{
    // Q diag(2, -1, -3) Q^T with Q's columns the orthonormal a, b, c.
    const double s3 = std::sqrt(3.0), s2 = std::sqrt(2.0), s6 = std::sqrt(6.0);
    const V3 a(1 / s3, 1 / s3, 1 / s3), b(1 / s2, -1 / s2, 0), c(1 / s6, 1 / s6, -2 / s6);
    M3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m(i, j) = 2 * a[i] * a[j] - 1 * b[i] * b[j] - 3 * c[i] * c[j];
    // The matrix is the sum of each eigenvalue times its axis's outer product, so a, b and c are
    // its eigenvectors by construction.
    const Eigen3 r = decompose(m);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.e1, 2, 1e-9);
    EXPECT_NEAR(r.e2, -1, 1e-9);
    EXPECT_NEAR(r.e3, -3, 1e-9);
    expect_parallel(r.v1, a);
    expect_parallel(r.v2, b);
    expect_parallel(r.v3, c);
    const V3 n = pmp::cross(r.v1, r.v2);
    // A triple product of +1 and not -1 means that v1, v2, v3 form a right-handed frame, whatever
    // signs the first two have.
    EXPECT_NEAR(pmp::dot(n, r.v3), 1.0, 1e-12);
}

TEST(SymmetricEigendecomposition, diagonal_and_identity_need_no_rotation)
{
    const Eigen3 d = decompose(matrix({{-1, 0, 0}, {0, 4, 0}, {0, 0, 2}}));
    ASSERT_TRUE(d.ok);
    // Exact comparison is possible because the off-diagonal entries are already zero; the values
    // are only sorted.
    EXPECT_EQ(d.e1, 4);
    EXPECT_EQ(d.e2, 2);
    EXPECT_EQ(d.e3, -1);
    EXPECT_EQ(d.v1, V3(0, 1, 0));
    EXPECT_EQ(d.v2, V3(0, 0, 1));
    // Equal values: the higher index first.
    const Eigen3 i = decompose(matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    ASSERT_TRUE(i.ok);
    EXPECT_EQ(i.e1, 1);
    EXPECT_EQ(i.e3, 1);
    EXPECT_EQ(i.v1, V3(0, 0, 1));
    EXPECT_EQ(i.v2, V3(0, 1, 0));
    // The right-handed frame fixes this sign: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
    EXPECT_EQ(i.v3, V3(-1, 0, 0));
}

TEST(SymmetricEigendecomposition, never_converging_input_fails)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so the off-diagonal part never counts as small enough, and
    // the call must come back with false instead of looping on.
    EXPECT_FALSE(decompose(matrix({{1, nan, 0}, {nan, 1, 0}, {0, 0, 1}})).ok);
}

} // namespace
