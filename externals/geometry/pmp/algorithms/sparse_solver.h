// Sparse symmetric solves by LDL^T Cholesky (lower triangle, minimum-degree
// ordering, no shift), optionally with some variables held at given values,
// and the matrix that picks the rows of selected vertices.
#pragma once

#include "externals/geometry/pmp/algorithms/laplace.h"

#include <functional>

namespace pmp {

// A X = B for every column of B; SolverException when the factorisation fails.
DenseMatrix cholesky_solve(const SparseMatrix &A, const DenseMatrix &B);

// Rows whose index is_constrained accepts are taken from C and moved to the
// right-hand side; the others solve the reduced system. The predicate is
// called twice per index, in increasing order.
DenseMatrix cholesky_solve(const SparseMatrix &A, const DenseMatrix &B, const std::function<bool(unsigned int)> &is_constrained,
                           const DenseMatrix &C);

// s x n, row t holding 1 at the t-th selected vertex; polls the cancel flag
// per vertex and leaves S untouched when cancelled.
void setup_selector_matrix(const SurfaceMesh &mesh, const std::function<bool(Vertex)> &is_selected, SparseMatrix &S);

} // namespace pmp
