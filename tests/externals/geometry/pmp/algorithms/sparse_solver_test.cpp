/*
 * Checks cholesky_solve and setup_selector_matrix against hand-computed values, a separate dense
 * elimination and exact call sequences. Test systems are built as dense matrices and converted by
 * sparse, with band supplying reproducible solvable ones and gauss the reference answers.
 * Constrained solves take a predicate that marks fixed variables and a matrix Y holding their
 * values. The remaining tests pin down which entries are read, how often the predicate is asked,
 * and what is thrown or left untouched on failure.
 */
#include "externals/geometry/pmp/algorithms/sparse_solver.h"

#include "tests/externals/geometry/pmp/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace pmp;

// Zero entries of D are not stored in the result.
SparseMatrix sparse(const DenseMatrix &D) { return D.sparseView(); }

// Gaussian elimination with partial pivoting, in double, every column of B.
DenseMatrix gauss(DenseMatrix A, DenseMatrix B)
{
    // A and B are taken by value because elimination overwrites them. A must be square and
    // nonsingular, since each pivot is used as a divisor.
    const Eigen::Index n = A.rows();
    for (Eigen::Index k = 0; k < n; ++k) {
        Eigen::Index pivot = k;
        for (Eigen::Index i = k + 1; i < n; ++i)
            if (std::fabs(A(i, k)) > std::fabs(A(pivot, k)))
                pivot = i;
        // Both sides swap the same rows, which keeps every equation intact; the unknowns keep
        // their order, so X needs no reordering.
        A.row(k).swap(A.row(pivot));
        B.row(k).swap(B.row(pivot));
        for (Eigen::Index i = k + 1; i < n; ++i) {
            // Held in a variable because the next line overwrites A(i, k), which B's update still
            // depends on. Pivoting keeps its magnitude at 1 or below.
            const double f = A(i, k) / A(k, k);
            A.row(i) -= f * A.row(k);
            B.row(i) -= f * B.row(k);
        }
    }
    DenseMatrix X(n, B.cols());
    // Back substitution runs upwards, since row i needs the rows of X below it.
    for (Eigen::Index i = n - 1; i >= 0; --i) {
        Eigen::RowVectorXd r = B.row(i);
        for (Eigen::Index j = i + 1; j < n; ++j)
            r -= A(i, j) * X.row(j);
        X.row(i) = r / A(i, i);
    }
    return X;
}

// A sparse symmetric negative-definite band, like a Laplace matrix with a
// fixed rim.
DenseMatrix band(int n, unsigned seed)
{
    // The seed fixes the weights, so a given n and seed yield the same matrix in every call.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.1, 1.0);
    DenseMatrix A = DenseMatrix::Zero(n, n);
    for (int i = 0; i < n; ++i)
        for (int j : {i + 1, i + 3})
            if (j < n) {
                // Each weight goes into two off-diagonal entries and is taken from both diagonals,
                // so every row sums to 0 at this point. For n = 6, row 0 is linked to 1 and 3.
                const double w = u(rng);
                A(i, j) = A(j, i) = w;
                A(i, i) -= w;
                A(j, j) -= w;
            }
    // Without this shift a constant vector would solve A x = 0 and the matrix would be singular.
    // With it every row sums to -0.05 and the diagonal strictly dominates, which makes the matrix
    // negative definite.
    for (int i = 0; i < n; ++i)
        A(i, i) -= 0.05;
    return A;
}

TEST(CholeskySolve, two_by_two_plain_and_with_a_fixed_variable)
{
    DenseMatrix A(2, 2), B(2, 1), Y(2, 1);
    A << 2, -1, -1, 2;
    B << 1, 0;
    Y << 0, 1;
    // The inverse of A is 1/3 of (2 1; 1 2), so the first unit vector gives 2/3 and 1/3.
    const DenseMatrix X = cholesky_solve(sparse(A), B);
    EXPECT_NEAR(X(0), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(X(1), 1.0 / 3.0, 1e-15);
    // Fixing the second variable at 1 leaves 2 x - 1 = 1, so the first becomes 1. The fixed value
    // is compared exactly because it should be copied from Y, not solved for.
    const DenseMatrix F = cholesky_solve(sparse(A), B, [](unsigned i) { return i == 1; }, Y);
    EXPECT_NEAR(F(0), 1, 1e-15);
    EXPECT_EQ(F(1), 1);
}

TEST(CholeskySolve, matches_gaussian_elimination)
{
    const DenseMatrix A = band(40, 3);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1, 1);
    DenseMatrix B(40, 3), Y(40, 3);
    // A single index runs through all 120 coefficients, across the columns.
    for (Eigen::Index i = 0; i < B.size(); ++i) {
        B(i) = u(rng);
        Y(i) = u(rng);
    }
    EXPECT_LT((cholesky_solve(sparse(A), B) - gauss(A, B)).norm(), 1e-10);

    // Fixed every fifth variable: the rest solve the system with the fixed
    // columns moved to the right.
    auto fixed = [](unsigned i) { return i % 5 == 2; };
    // Of the 40 variables, the 8 with indices 2, 7, ..., 37 are fixed and 32 are free; free maps a
    // reduced row back to its full index.
    std::vector<int> free;
    for (int i = 0; i < 40; ++i)
        if (!fixed(unsigned(i)))
            free.push_back(i);
    const int nf = int(free.size());
    DenseMatrix AF(nf, nf), BF(nf, 3);
    for (int r = 0; r < nf; ++r) {
        BF.row(r) = B.row(free[r]);
        for (int q = 0; q < 40; ++q)
            if (fixed(unsigned(q)))
                BF.row(r) -= A(free[r], q) * Y.row(q);
        for (int c = 0; c < nf; ++c)
            AF(r, c) = A(free[r], free[c]);
    }
    const DenseMatrix XF = gauss(AF, BF);
    const DenseMatrix X = cholesky_solve(sparse(A), B, fixed, Y);
    for (int i = 0; i < 40; ++i) {
        if (fixed(unsigned(i))) {
            EXPECT_EQ(X.row(i), Y.row(i)) << i;
        }
    }
    for (int r = 0; r < nf; ++r)
        EXPECT_LT((X.row(free[r]) - XF.row(r)).norm(), 1e-10) << free[r];
}

TEST(CholeskySolve, nothing_fixed_is_the_plain_solve_without_reading_y)
{
    const DenseMatrix A = band(12, 5);
    const DenseMatrix B = DenseMatrix::Ones(12, 2);
    std::vector<unsigned> asked;
    // Y is an empty matrix, so any access to its rows would be out of range. The predicate should
    // be asked once per index here, because a second pass is needed only when something is fixed.
    const DenseMatrix X = cholesky_solve(sparse(A), B, [&](unsigned i) { asked.push_back(i); return false; }, DenseMatrix());
    EXPECT_EQ(X, cholesky_solve(sparse(A), B));
    std::vector<unsigned> once(12);
    for (unsigned i = 0; i < 12; ++i)
        once[i] = i;
    EXPECT_EQ(asked, once);
}

TEST(CholeskySolve, predicate_is_asked_twice_per_index_in_order)
{
    const DenseMatrix A = band(6, 1);
    std::vector<unsigned> asked;
    cholesky_solve(sparse(A), DenseMatrix::Ones(6, 1), [&](unsigned i) { asked.push_back(i); return i == 0; }, DenseMatrix::Zero(6, 1));
    // The full sequence is compared, so a predicate with state sees 0 to 5 completely before the
    // second pass begins.
    EXPECT_EQ(asked, (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}));
}

TEST(CholeskySolve, only_the_lower_triangle_is_read)
{
    DenseMatrix A = band(10, 7);
    const DenseMatrix B = DenseMatrix::Ones(10, 1);
    const DenseMatrix X = cholesky_solve(sparse(A), B);
    // The first change replaces an entry of the band and the second adds one where none was
    // stored; neither has a counterpart set below the diagonal. The solution must still match
    // exactly.
    A(2, 5) = 40; // strictly above the diagonal
    A(0, 9) = -3;
    EXPECT_EQ(cholesky_solve(sparse(A), B), X);
}

TEST(CholeskySolve, singular_systems_throw_the_solver_failure)
{
    // Covers both forms of a singular 1 x 1 system: a zero that is stored and an entry that is
    // absent.
    SparseMatrix stored_zero(1, 1), empty(1, 1);
    stored_zero.insert(0, 0) = 0;
    // Fixing index 1 removes the only nonzero diagonal entry, which leaves the unsolvable equation
    // 0 x = 1.
    DenseMatrix two_zero = DenseMatrix::Zero(2, 2);
    two_zero(1, 1) = 1;
    for (const SparseMatrix &A : {stored_zero, empty}) {
        try {
            cholesky_solve(A, DenseMatrix::Ones(1, 1));
            ADD_FAILURE();
        } catch (const SolverException &e) {
            EXPECT_STREQ(e.what(), "cholesky_solve: Failed to solve linear system.");
        }
    }
    // The reduced system of a constrained solve is checked the same way.
    EXPECT_THROW(cholesky_solve(sparse(two_zero), DenseMatrix::Ones(2, 1), [](unsigned i) { return i == 1; }, DenseMatrix::Ones(2, 1)),
                 SolverException);
}

TEST(SelectorMatrix, picks_selected_rows_in_index_order)
{
    SurfaceMesh m;
    for (int i = 0; i < 7; ++i)
        m.add_vertex(Point(float(i), 0, 0));
    SparseMatrix S;
    // Row 0 picks vertex 2 and row 1 picks vertex 5, so multiplying by S gathers the selected rows
    // in that order.
    setup_selector_matrix(m, [](Vertex v) { return v.idx() == 2 || v.idx() == 5; }, S);
    ASSERT_EQ(S.rows(), 2);
    ASSERT_EQ(S.cols(), 7);
    EXPECT_EQ(S.nonZeros(), 2);
    EXPECT_EQ(S.coeff(0, 2), 1.0);
    EXPECT_EQ(S.coeff(1, 5), 1.0);
    // S still holds the 2 x 7 result, so this also checks that old rows are discarded while the
    // column count stays at the number of vertices.
    setup_selector_matrix(m, [](Vertex) { return false; }, S);
    EXPECT_EQ(S.rows(), 0);
    EXPECT_EQ(S.cols(), 7);
}

TEST(SelectorMatrix, cancel_leaves_the_output_and_deleted_vertices_are_refused)
{
    SurfaceMesh m = mesh_fixtures::tetrahedron();
    SparseMatrix S(1, 1);
    // A recognisable value, so that any write to S by the cancelled call would show.
    S.insert(0, 0) = 3;
    m.cancel_requested = true;
    int asked = 0;
    EXPECT_THROW(setup_selector_matrix(m, [&](Vertex) { ++asked; return true; }, S), MeshOperationInterrupted);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(S.rows(), 1);
    EXPECT_EQ(S.coeff(0, 0), 3);
    // Cleared so that the next call can only be stopped by the deleted vertex.
    m.cancel_requested = false;
    m.delete_vertex(Vertex(1));
    try {
        setup_selector_matrix(m, [](Vertex) { return true; }, S);
        ADD_FAILURE();
    } catch (const InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "setup_selector_matrix: Mesh has deleted vertices.");
    }
}

} // namespace
