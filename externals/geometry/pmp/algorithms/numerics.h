// The eigenvalues and eigenvectors of a symmetric 3 x 3 matrix by Jacobi
// rotations, for the curvature tensor.
#pragma once

#include "externals/geometry/pmp/matrix.h"

#include <cmath>
#include <limits>

namespace pmp {

namespace numerics_detail {

template <typename Scalar> Matrix<Scalar, 3, 3> product(const Matrix<Scalar, 3, 3> &a, const Matrix<Scalar, 3, 3> &b)
{
    Matrix<Scalar, 3, 3> c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Scalar s = 0;
            for (int k = 0; k < 3; ++k)
                s += a(i, k) * b(k, j);
            c(i, j) = s;
        }
    return c;
}

template <typename Scalar> Matrix<Scalar, 3, 3> transposed(const Matrix<Scalar, 3, 3> &a)
{
    Matrix<Scalar, 3, 3> t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t(i, j) = a(j, i);
    return t;
}

template <typename Scalar> Matrix<Scalar, 3, 3> identity()
{
    Matrix<Scalar, 3, 3> m;
    for (int i = 0; i < 3; ++i)
        m(i, i) = 1;
    return m;
}

} // namespace numerics_detail

// Cyclic Jacobi on a copy of m, always rotating away the largest
// off-diagonal entry. True with eval1 >= eval2 >= eval3 (equal values: the
// higher diagonal index first) and evec3 = evec1 x evec2 normalised; false
// when 99 rotations did not reach convergence.
template <typename Scalar>
bool symmetric_eigendecomposition(const Matrix<Scalar, 3, 3> &m, Scalar &eval1, Scalar &eval2, Scalar &eval3, Matrix<Scalar, 3, 1> &evec1,
                                  Matrix<Scalar, 3, 1> &evec2, Matrix<Scalar, 3, 1> &evec3)
{
    using namespace numerics_detail;
    Matrix<Scalar, 3, 3> A = m;
    Matrix<Scalar, 3, 3> V = identity<Scalar>();
    constexpr int max_rotations = 100;
    constexpr int accepted_rotations = 98;
    bool converged = false;
    int rotations = 0;
    for (; rotations < max_rotations; ++rotations) {
        int p = 0, q = 1;
        Scalar largest = std::fabs(A(0, 1));
        if (std::fabs(A(0, 2)) > largest) {
            q = 2;
            largest = std::fabs(A(0, 2));
        }
        if (std::fabs(A(1, 2)) > largest) {
            p = 1;
            q = 2;
            largest = std::fabs(A(1, 2));
        }
        if (largest < Scalar(1e-10)) {
            converged = true;
            break;
        }
        const Scalar theta = (A(q, q) - A(p, p)) * Scalar(0.5) / A(p, q);
        Scalar t = Scalar(1) / (std::fabs(theta) + std::sqrt(theta * theta + Scalar(1)));
        if (theta < 0)
            t = -t;
        const Scalar c = Scalar(1) / std::sqrt(t * t + Scalar(1));
        const Scalar s = t * c;
        Matrix<Scalar, 3, 3> R = identity<Scalar>();
        R(p, p) = R(q, q) = c;
        R(p, q) = s;
        R(q, p) = -s;
        A = product(product(transposed(R), A), R);
        V = product(V, R);
    }
    if (!converged || rotations > accepted_rotations)
        return false;

    // Decreasing values; of equal ones the higher index first.
    int order[3] = {2, 1, 0};
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && A(order[j], order[j]) > A(order[j - 1], order[j - 1]); --j) {
            const int tmp = order[j];
            order[j] = order[j - 1];
            order[j - 1] = tmp;
        }
    eval1 = A(order[0], order[0]);
    eval2 = A(order[1], order[1]);
    eval3 = A(order[2], order[2]);
    evec1 = Matrix<Scalar, 3, 1>(V(0, order[0]), V(1, order[0]), V(2, order[0]));
    evec2 = Matrix<Scalar, 3, 1>(V(0, order[1]), V(1, order[1]), V(2, order[1]));
    evec3 = normalize(cross(evec1, evec2));
    return true;
}

} // namespace pmp
