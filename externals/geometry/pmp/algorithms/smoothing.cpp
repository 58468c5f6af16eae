/*
 * Smooths by linear algebra on a matrix X of vertex coordinates, filled from the mesh and written
 * back only when the arithmetic is done. The explicit version multiplies X repeatedly by a step
 * matrix; the implicit one assembles a single system and leaves it to cholesky_solve, with the
 * boundary held in place. Both build their matrices before any vertex moves, so the weights stay
 * those of the starting mesh for the whole call.
 */
#include "externals/geometry/pmp/algorithms/smoothing.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/laplace.h"
#include "externals/geometry/pmp/algorithms/laplace_blocks.h"
#include "externals/geometry/pmp/algorithms/sparse_solver.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

#include <cmath>
#include <vector>

namespace pmp {

void explicit_smoothing(SurfaceMesh &mesh, unsigned int iterations, bool use_uniform_laplace)
{
    if (mesh.n_vertices() == 0)
        return;
    refuse_deleted_vertices("explicit_smoothing", mesh);
    SparseMatrix L;
    if (use_uniform_laplace)
        setup_uniform_laplace_matrix(mesh, L);
    else
        setup_laplace_matrix(mesh, L, true);
    L = halving_step_matrix(L);
    SparseMatrix S;
    setup_selector_matrix(mesh, [&](Vertex v) { return !mesh.is_boundary(v); }, S);
    // This product is diagonal, 1 for an interior vertex and 0 for a boundary one. Multiplying L
    // by it clears the boundary rows, so each step adds nothing to those vertices.
    const SparseMatrix keep_interior = S.transpose() * S;
    L = SparseMatrix(keep_interior * L);
    DenseMatrix X;
    coordinates_to_matrix(mesh, X);
    poll_cancel(mesh);
    for (unsigned int i = 0; i < iterations; ++i)
        X += L * X;
    poll_cancel(mesh);
    matrix_to_coordinates(X, mesh);
}

void implicit_smoothing(SurfaceMesh &mesh, Scalar timestep, bool use_uniform_laplace, bool rescale)
{
    if (mesh.n_vertices() == 0)
        return;
    refuse_deleted_vertices("implicit_smoothing", mesh);
    Point c0(0, 0, 0);
    Scalar a0 = 0;
    if (rescale) {
        c0 = centroid(mesh);
        a0 = surface_area(mesh);
    }
    SparseMatrix L;
    DiagonalMatrix M;
    if (use_uniform_laplace) {
        setup_uniform_laplace_matrix(mesh, L);
        setup_uniform_mass_matrix(mesh, M);
    } else {
        setup_laplace_matrix(mesh, L, true);
        setup_mass_matrix(mesh, M);
    }
    const int n = int(mesh.n_vertices());
    std::vector<Eigen::Triplet<double, int>> diagonal;
    diagonal.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        diagonal.emplace_back(i, i, M.diagonal()[i]);
    SparseMatrix mass(n, n);
    mass.setFromTriplets(diagonal.begin(), diagonal.end());
    const SparseMatrix A = mass - double(timestep) * L;
    DenseMatrix X;
    coordinates_to_matrix(mesh, X);
    const DenseMatrix B = mass * X;
    // The last X supplies the values of the held vertices, so it must still contain the old
    // coordinates here.
    X = cholesky_solve(A, B, [&](unsigned int i) { return mesh.is_boundary(Vertex(i)); }, X);
    matrix_to_coordinates(X, mesh);

    if (rescale) {
        // Area grows with the square of length, hence the root: an area that fell from 4 to 1
        // gives s = 2. Scaling about the origin also moves the centroid, so the shift has to come
        // second.
        const Scalar s = std::sqrt(a0 / surface_area(mesh));
        for (const Vertex v : mesh.vertices())
            mesh.position(v) *= s;
        const Point shift = c0 - centroid(mesh);
        for (const Vertex v : mesh.vertices())
            mesh.position(v) += shift;
    }
}

} // namespace pmp
