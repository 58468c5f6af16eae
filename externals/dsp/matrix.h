#pragma once

// Small dense matrices stored row by row, and the closed-form 4 by 4 solve.

#include <array>
#include <cstddef>

namespace kelmara::dsp {

template <typename T, std::size_t Rows, std::size_t Columns> struct Matrix {
    std::array<T, Rows * Columns> elements{};

    T &operator()(std::size_t row, std::size_t column) noexcept { return elements[row * Columns + column]; }
    const T &operator()(std::size_t row, std::size_t column) const noexcept
    {
        return elements[row * Columns + column];
    }
};

/// x with A x = b, as adj(A) b / det(A) with one reciprocal and no pivoting.
/// Lane-wise for vector T, so each lane solves its own system; a singular
/// system gives infinities or NaNs (in its lane only).
template <typename T> Matrix<T, 4, 1> solve(const Matrix<T, 4, 4> &A, const Matrix<T, 4, 1> &b) noexcept
{
    const auto a = [&A](std::size_t i, std::size_t j) -> const T & { return A(i, j); };
    // 2 by 2 minors of rows 0 and 1 (s) and of rows 2 and 3 (c), by column pair.
    const T s01 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const T s02 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const T s03 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const T s12 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const T s13 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const T s23 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const T c01 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    const T c02 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const T c03 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const T c12 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const T c13 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const T c23 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);

    // Laplace expansion along the first two rows.
    const T det = s01 * c23 - s02 * c13 + s03 * c12 + s12 * c03 - s13 * c02 + s23 * c01;
    const T inverseDet = T(1.0) / det;

    const T b0 = b(0, 0), b1 = b(1, 0), b2 = b(2, 0), b3 = b(3, 0);
    // Row i of the adjugate times b.
    const T x0 = (a(1, 1) * c23 - a(1, 2) * c13 + a(1, 3) * c12) * b0 +
                 (-a(0, 1) * c23 + a(0, 2) * c13 - a(0, 3) * c12) * b1 +
                 (a(3, 1) * s23 - a(3, 2) * s13 + a(3, 3) * s12) * b2 +
                 (-a(2, 1) * s23 + a(2, 2) * s13 - a(2, 3) * s12) * b3;
    const T x1 = (-a(1, 0) * c23 + a(1, 2) * c03 - a(1, 3) * c02) * b0 +
                 (a(0, 0) * c23 - a(0, 2) * c03 + a(0, 3) * c02) * b1 +
                 (-a(3, 0) * s23 + a(3, 2) * s03 - a(3, 3) * s02) * b2 +
                 (a(2, 0) * s23 - a(2, 2) * s03 + a(2, 3) * s02) * b3;
    const T x2 = (a(1, 0) * c13 - a(1, 1) * c03 + a(1, 3) * c01) * b0 +
                 (-a(0, 0) * c13 + a(0, 1) * c03 - a(0, 3) * c01) * b1 +
                 (a(3, 0) * s13 - a(3, 1) * s03 + a(3, 3) * s01) * b2 +
                 (-a(2, 0) * s13 + a(2, 1) * s03 - a(2, 3) * s01) * b3;
    const T x3 = (-a(1, 0) * c12 + a(1, 1) * c02 - a(1, 2) * c01) * b0 +
                 (a(0, 0) * c12 - a(0, 1) * c02 + a(0, 2) * c01) * b1 +
                 (-a(3, 0) * s12 + a(3, 1) * s02 - a(3, 2) * s01) * b2 +
                 (a(2, 0) * s12 - a(2, 1) * s02 + a(2, 2) * s01) * b3;
    return {{x0 * inverseDet, x1 * inverseDet, x2 * inverseDet, x3 * inverseDet}};
}

} // namespace kelmara::dsp
