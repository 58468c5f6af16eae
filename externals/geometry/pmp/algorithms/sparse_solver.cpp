/*
 * Solves symmetric sparse systems and builds the matrix that selects vertices. Held variables are
 * eliminated first: the free ones are renumbered without gaps, the known values move to the
 * right-hand side, and the smaller system goes through the same factorisation as an unconstrained
 * one. The full solution is then put together from both parts.
 */
#include "externals/geometry/pmp/algorithms/sparse_solver.h"

#include "externals/geometry/pmp/algorithms/working_state.h"

#include <Eigen/SparseCholesky>

#include <vector>

namespace pmp {

namespace {

using Solver = Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::AMDOrdering<int>>;

DenseMatrix factorise_and_solve(const SparseMatrix &A, const DenseMatrix &B)
{
    Solver solver;
    solver.compute(A);
    if (solver.info() != Eigen::Success)
        throw SolverException("cholesky_solve: Failed to solve linear system.");
    return solver.solve(B);
}

} // namespace

DenseMatrix cholesky_solve(const SparseMatrix &A, const DenseMatrix &B) { return factorise_and_solve(A, B); }

DenseMatrix cholesky_solve(const SparseMatrix &A, const DenseMatrix &B, const std::function<bool(unsigned int)> &is_constrained,
                           const DenseMatrix &C)
{
    const int n = int(A.rows());
    int fixed = 0;
    for (int i = 0; i < n; ++i)
        if (is_constrained(unsigned(i)))
            ++fixed;
    if (fixed == 0)
        return factorise_and_solve(A, B);

    // Row of each free variable in the reduced system, -1 when fixed.
    std::vector<int> index(size_t(n), -1);
    int free = 0;
    // Free variables keep their relative order. With three variables and the middle one held,
    // index becomes 0, -1, 1 and free ends at 2.
    for (int i = 0; i < n; ++i)
        if (!is_constrained(unsigned(i)))
            index[size_t(i)] = free++;

    DenseMatrix reduced_b(free, B.cols());
    for (int i = 0; i < n; ++i)
        if (index[size_t(i)] >= 0)
            reduced_b.row(index[size_t(i)]) = B.row(i);

    std::vector<Eigen::Triplet<double, int>> triplets;
    triplets.reserve(size_t(A.nonZeros()));
    for (int q = 0; q < A.outerSize(); ++q)
        for (SparseMatrix::InnerIterator it(A, q); it; ++it) {
            const int r = index[size_t(it.row())];
            if (r < 0)
                continue;
            const int c = index[size_t(q)];
            // A held column is a known term a * c of a free row, so it is subtracted from that
            // row's right-hand side. Such an entry can lie on either side of the diagonal, so A
            // must store both triangles here, although the factorisation reads only the lower one.
            if (c < 0)
                reduced_b.row(r) -= it.value() * C.row(q);
            else
                triplets.emplace_back(r, c, it.value());
        }
    SparseMatrix reduced_a(free, free);
    reduced_a.setFromTriplets(triplets.begin(), triplets.end());
    const DenseMatrix reduced_x = factorise_and_solve(reduced_a, reduced_b);

    DenseMatrix X(B.rows(), B.cols());
    for (int i = 0; i < n; ++i)
        X.row(i) = index[size_t(i)] < 0 ? C.row(i) : reduced_x.row(index[size_t(i)]);
    return X;
}

void setup_selector_matrix(const SurfaceMesh &mesh, const std::function<bool(Vertex)> &is_selected, SparseMatrix &S)
{
    refuse_deleted_vertices("setup_selector_matrix", mesh);
    std::vector<Eigen::Triplet<double, int>> triplets;
    triplets.reserve(mesh.n_vertices());
    int selected = 0;
    for (const Vertex v : mesh.vertices()) {
        poll_cancel(mesh);
        // The next free row goes to each accepted vertex: with vertices 0 and 2 of three selected,
        // the ones sit at (0, 0) and (1, 2).
        if (is_selected(v))
            triplets.emplace_back(selected++, int(v.idx()), 1.0);
    }
    SparseMatrix result(selected, int(mesh.n_vertices()));
    result.setFromTriplets(triplets.begin(), triplets.end());
    S.swap(result);
}

} // namespace pmp
