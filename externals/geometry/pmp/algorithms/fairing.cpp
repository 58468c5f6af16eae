#include "externals/geometry/pmp/algorithms/fairing.h"

#include "externals/geometry/pmp/algorithms/laplace.h"
#include "externals/geometry/pmp/algorithms/sparse_solver.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

namespace pmp {

namespace {

// Removes the working property on every way out, failures included, so a
// later fairing can add it again.
struct LockedVertices {
    SurfaceMesh &mesh;
    VertexProperty<bool> locked;

    explicit LockedVertices(SurfaceMesh &m) : mesh(m), locked(m.add_vertex_property<bool>("fairing:locked", false)) {}
    ~LockedVertices() { mesh.remove_vertex_property(locked); }
    LockedVertices(const LockedVertices &) = delete;
    LockedVertices &operator=(const LockedVertices &) = delete;
};

bool has_selection(const SurfaceMesh &mesh, const VertexProperty<bool> &selected)
{
    if (!selected)
        return false;
    for (const Vertex v : mesh.vertices())
        if (selected[v])
            return true;
    return false;
}

} // namespace

void fair(SurfaceMesh &mesh, unsigned int k)
{
    refuse_deleted_vertices("fair", mesh);
    refuse_taken_name("fair", mesh.has_vertex_property("fairing:locked"), "fairing:locked");
    const auto selected = mesh.get_vertex_property<bool>("v:selected");
    const bool selection = has_selection(mesh, selected);
    LockedVertices guard(mesh);
    auto &locked = guard.locked;

    // Order k needs k - 1 rings of fixed values beyond the boundary; two
    // rings are the most any order holds.
    for (const Vertex v : mesh.vertices()) {
        if (!mesh.is_boundary(v))
            continue;
        locked[v] = true;
        if (k < 2 || mesh.is_isolated(v))
            continue;
        for (const Vertex w : mesh.vertices(v)) {
            locked[w] = true;
            if (k >= 3)
                for (const Vertex u : mesh.vertices(w))
                    locked[u] = true;
        }
    }
    bool any = false;
    for (const Vertex v : mesh.vertices()) {
        if ((selection && !selected[v]) || mesh.is_isolated(v))
            locked[v] = true;
        any = any || locked[v];
    }
    if (!any)
        throw InvalidInputException("fair: Missing boundary constraints.");

    DenseMatrix X;
    coordinates_to_matrix(mesh, X);
    SparseMatrix L;
    setup_laplace_matrix(mesh, L, true);
    DiagonalMatrix M;
    setup_mass_matrix(mesh, M);
    // A vertex of zero mass has an empty Laplace row and column, so 1/0 can
    // only turn their stored zeros into NaN: it weighs 0 instead. Left free,
    // its row of A stays empty and the solve refuses the singular system.
    DiagonalMatrix inverse_mass(M.rows());
    for (Eigen::Index i = 0; i < M.rows(); ++i) {
        const double mass = M.diagonal()[i];
        inverse_mass.diagonal()[i] = mass != 0 ? 1 / mass : 0;
    }
    const SparseMatrix LM = L * inverse_mass;
    SparseMatrix A = L;
    for (unsigned int i = 1; i < k; ++i)
        A = SparseMatrix(LM * A);
    const DenseMatrix B = DenseMatrix::Zero(X.rows(), 3);
    X = cholesky_solve(A, B, [&](unsigned int i) { return bool(locked[Vertex(i)]); }, X);
    matrix_to_coordinates(X, mesh);
}

void minimize_area(SurfaceMesh &mesh) { fair(mesh, 1); }

void minimize_curvature(SurfaceMesh &mesh) { fair(mesh, 2); }

} // namespace pmp
