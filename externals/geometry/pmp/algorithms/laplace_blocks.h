// Library-private: the per-triangle blocks the operators are assembled from,
// the virtual vertex through which a polygon is fanned into triangles, and
// the normalised step matrix of the smoothers. Only the library's algorithms
// and their tests include this.
#pragma once

#include "externals/geometry/pmp/algorithms/laplace.h"

namespace pmp {

// Weights w (summing to 1 as far as the least-squares system allows) with
// the virtual vertex sum w_i x_i minimising the fan's squared areas; the
// polygon matrix has one row per corner.
void compute_virtual_vertex(const DenseMatrix &polygon, Eigen::VectorXd &weights);

// Mixed Voronoi area per corner; zero for a degenerate triangle.
void setup_triangle_mass_matrix(const Eigen::Vector3d &p0, const Eigen::Vector3d &p1, const Eigen::Vector3d &p2, DiagonalMatrix &M);

// Positive semi-definite cotangent block (half cotangents off the diagonal
// with the minus sign); zero for a degenerate triangle.
Eigen::Matrix3d triangle_laplace_block(const Eigen::Vector3d &p0, const Eigen::Vector3d &p1, const Eigen::Vector3d &p2);

// Column k: the gradient of corner k's hat function. Unguarded: a
// degenerate triangle gives non-finite entries.
void setup_triangle_gradient_matrix(const Eigen::Vector3d &p0, const Eigen::Vector3d &p1, const Eigen::Vector3d &p2, DenseMatrix &G);

// Every row of L times -0.5 over its own diagonal entry: -0.5 on the
// diagonal, the neighbours' weights summing to 0.5. A row whose diagonal is
// 0 (every incident triangle degenerate) is left zero instead of NaN, so
// that vertex keeps its value.
SparseMatrix halving_step_matrix(const SparseMatrix &L);

} // namespace pmp
