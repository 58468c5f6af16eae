// The discrete operators of a mesh as Eigen matrices: mass (vertex areas),
// Laplace, gradient and divergence, each geometric (triangles directly,
// other polygons through a virtual vertex) or uniform, and the positions as
// an n x 3 matrix. Row and column v belong to vertex v, so the mesh must hold
// no deleted vertices (each operator throws InvalidInputException). The
// Laplace matrix is negative semi-definite. The operators that poll the
// cancel flag leave a sparse output untouched when cancelled during assembly.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>

namespace pmp {

using SparseMatrix = Eigen::SparseMatrix<double, 0, int>;
using DiagonalMatrix = Eigen::DiagonalMatrix<double, Eigen::Dynamic, Eigen::Dynamic>;
using DenseMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic>;

// Mixed Voronoi areas; polygons lumped by row sums. Never polls.
void setup_mass_matrix(const SurfaceMesh &mesh, DiagonalMatrix &M);
// Valences. Never polls.
void setup_uniform_mass_matrix(const SurfaceMesh &mesh, DiagonalMatrix &M);
// Cotangent weights off the diagonal; clamping removes the negative ones
// and lowers the diagonal by what it removed.
void setup_laplace_matrix(const SurfaceMesh &mesh, SparseMatrix &L, bool clamp = false);
void setup_uniform_laplace_matrix(const SurfaceMesh &mesh, SparseMatrix &L);
// 3T x n: rows 3t .. 3t+2 are the x, y, z components on triangle t (faces
// in index order, a polygon's fan triangles in order around it).
void setup_gradient_matrix(const SurfaceMesh &mesh, SparseMatrix &G);
// -G^T diag(triangle areas), n x 3T.
void setup_divergence_matrix(const SurfaceMesh &mesh, SparseMatrix &D);

void coordinates_to_matrix(const SurfaceMesh &mesh, DenseMatrix &X);
// X needs n rows and 3 columns (InvalidInputException otherwise).
void matrix_to_coordinates(const DenseMatrix &X, SurfaceMesh &mesh);

} // namespace pmp
