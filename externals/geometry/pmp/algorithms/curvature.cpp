/*
 * Computes curvature at each vertex and maps it to texture coordinates. CurvatureAnalyzer holds a
 * minimum and a maximum per vertex in two temporary properties, filled either from the Laplace
 * matrix or from a tensor summed over edges. Both ways then derive the boundary from its interior
 * neighbours and smooth the result. The function curvature combines the pair into v:curv while the
 * analyzer is alive, because its destructor removes the temporaries. The texture mapping reads
 * v:curv, so that property must exist before it runs.
 */
#include "externals/geometry/pmp/algorithms/curvature.h"

#include "externals/geometry/pmp/algorithms/laplace.h"
#include "externals/geometry/pmp/algorithms/laplace_blocks.h"
#include "externals/geometry/pmp/algorithms/normals.h"
#include "externals/geometry/pmp/algorithms/numerics.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pmp {

namespace {

using DVector = Matrix<double, 3, 1>;
using DMatrix = Matrix<double, 3, 3>;

bool is_interior(const SurfaceMesh &mesh, Vertex v) { return !mesh.is_boundary(v); }

// The property of that name, added when missing; another element type is
// refused rather than indexed through an invalid handle.
template <typename T> VertexProperty<T> output_property(SurfaceMesh &mesh, const char *operation, const char *name, const T &init)
{
    // An existing property is returned with its old values and init is ignored, so callers must
    // write every vertex themselves.
    auto p = mesh.get_vertex_property<T>(name);
    if (p)
        return p;
    if (mesh.has_vertex_property(name))
        throw InvalidInputException(std::string(operation) + ": Property " + name + " has another type.");
    return mesh.add_vertex_property<T>(name, init);
}

// Sum of the angles at v between consecutive neighbours, in float.
Scalar angle_sum(const SurfaceMesh &mesh, Vertex v)
{
    const Point &x = mesh.position(v);
    Scalar sum = 0;
    for (const Halfedge h : mesh.halfedges(v)) {
        const Point d = mesh.position(mesh.to_vertex(h)) - x;
        const Point e = mesh.position(mesh.to_vertex(mesh.ccw_rotated_halfedge(h))) - x;
        // atan2 of the cross product's length and the dot product needs no normalised edges and
        // stays accurate near 0 and π, where an arccosine loses digits. Three right angles at a
        // cube's corner add up to about 4.712.
        sum += std::atan2(norm(cross(d, e)), dot(d, e));
    }
    return sum;
}

// Keeps the two eigenvalues of largest magnitude, in decreasing order.
void principal_pair(double e1, double e2, double e3, double &kmax, double &kmin)
{
    // Drops the value nearest zero and keeps the others in argument order, so kmax >= kmin relies
    // on e1 >= e2 >= e3. For 5, 0.1 and −3 the result is 5 and −3.
    if (std::fabs(e2) > std::fabs(e1)) {
        if (std::fabs(e1) < std::fabs(e3)) {
            kmax = e2;
            kmin = e3;
        } else {
            kmax = e1;
            kmin = e2;
        }
    } else if (std::fabs(e2) < std::fabs(e3)) {
        kmax = e1;
        kmin = e3;
    } else {
        kmax = e1;
        kmin = e2;
    }
}

} // namespace

CurvatureAnalyzer::CurvatureAnalyzer(SurfaceMesh &mesh) : mesh_(mesh)
{
    // Both names are checked before either property is added. If a check throws, the destructor
    // does not run, so a property added earlier would stay on the mesh.
    refuse_taken_name("curvature", mesh.has_vertex_property("curv:min"), "curv:min");
    refuse_taken_name("curvature", mesh.has_vertex_property("curv:zez"), "curv:zez");
    min_curvature_ = mesh.add_vertex_property<Scalar>("curv:min", 0);
    max_curvature_ = mesh.add_vertex_property<Scalar>("curv:zez", 0);
}

CurvatureAnalyzer::~CurvatureAnalyzer()
{
    // The results vanish with the analyzer, so they have to be read while it is alive.
    mesh_.remove_vertex_property(min_curvature_);
    mesh_.remove_vertex_property(max_curvature_);
}

void CurvatureAnalyzer::analyze(unsigned int post_smoothing_steps)
{
    // Vertex indices serve as matrix rows below, which works only if they run without gaps from 0
    // to n_vertices() − 1.
    refuse_deleted_vertices("curvature", mesh_);
    SparseMatrix L;
    setup_laplace_matrix(mesh_, L, false);
    DiagonalMatrix M;
    setup_mass_matrix(mesh_, M);
    DenseMatrix X;
    coordinates_to_matrix(mesh_, X);
    const DenseMatrix LX = L * X;

    for (const Vertex v : mesh_.vertices()) {
        Scalar kmin = 0, kmax = 0;
        const Scalar area = Scalar(M.diagonal()[v.idx()]);
        // A zero area (every incident triangle degenerate) would give 0/0.
        if (is_interior(mesh_, v) && area > 0) {
            const Scalar angles = angle_sum(mesh_, v);
            const double lx = LX(v.idx(), 0), ly = LX(v.idx(), 1), lz = LX(v.idx(), 2);
            // Mean curvature is half the length of the Laplace vector divided by the vertex's
            // area. A length is never negative, so H carries no sign.
            const Scalar H = Scalar(std::sqrt(lx * lx + ly * ly + lz * lz) * 0.5 / double(area));
            // Gaussian curvature is the angle missing from a full turn, divided by the area. On a
            // flat patch the angles add up to 2π and K is 0; a cube's corner lacks about 1.571.
            const Scalar K = Scalar((6.283185307179586 - double(angles)) / double(area));
            // The principal curvatures are the roots H ± sqrt(H² − K). With H = 3 and K = 5, d is
            // 4 and the pair is 1 and 5, whose mean is 3 and whose product is 5 again.
            Scalar d = H * H - K;
            // H and K are separate approximations, so H² can fall below K. Without the clamp the
            // root would be NaN; with it both curvatures equal H.
            if (d <= 0)
                d = 0;
            kmin = H - std::sqrt(d);
            kmax = H + std::sqrt(d);
        }
        min_curvature_[v] = kmin;
        max_curvature_[v] = kmax;
    }
    // Boundary vertices hold 0 at this point. They must be filled before smoothing, which would
    // otherwise spread those zeros inwards.
    set_boundary_curvatures();
    smooth_curvatures(post_smoothing_steps);
}

void CurvatureAnalyzer::analyze_tensor(unsigned int post_smoothing_steps, bool two_ring_neighborhood)
{
    refuse_deleted_vertices("curvature", mesh_);
    refuse_taken_name("curvature", mesh_.has_vertex_property("curv:area"), "curv:area");
    refuse_taken_name("curvature", mesh_.has_face_property("curv:normal"), "curv:normal");
    refuse_taken_name("curvature", mesh_.has_edge_property("curv:evec"), "curv:evec");
    refuse_taken_name("curvature", mesh_.has_edge_property("curv:angle"), "curv:angle");
    auto area = mesh_.add_vertex_property<double>("curv:area", 0);
    auto normal = mesh_.add_face_property<DVector>("curv:normal", DVector(0, 0, 0));
    auto evec = mesh_.add_edge_property<DVector>("curv:evec", DVector(0, 0, 0));
    auto angle = mesh_.add_edge_property<double>("curv:angle", 0);

    DiagonalMatrix M;
    setup_mass_matrix(mesh_, M);
    for (const Vertex v : mesh_.vertices())
        area[v] = M.diagonal()[v.idx()];
    for (const Face f : mesh_.faces())
        normal[f] = DVector(face_normal(mesh_, f));
    for (const Edge e : mesh_.edges()) {
        const Halfedge h0 = mesh_.halfedge(e, 0), h1 = mesh_.halfedge(e, 1);
        const Face f0 = mesh_.face(h0), f1 = mesh_.face(h1);
        // A boundary edge has no second normal to compare, so it keeps its zero angle and vector
        // and adds nothing to any tensor.
        if (!f0.is_valid() || !f1.is_valid())
            continue;
        DVector ev = DVector(mesh_.position(mesh_.to_vertex(h0))) - DVector(mesh_.position(mesh_.to_vertex(h1)));
        const double l = norm(ev);
        ev /= l;
        const DVector &n0 = normal[f0], &n1 = normal[f1];
        // The signed angle between the two face normals about the edge: 0 for a flat edge, π/2 in
        // size for a right-angled fold, with a sign that tells folds in opposite directions apart.
        angle[e] = std::atan2(dot(ev, cross(n0, n1)), dot(n0, n1));
        // The root of half the length is stored because the vector is multiplied by itself in the
        // tensor, which gives a weight of l / 2. An edge with both ends in the neighbourhood is
        // visited twice and so counts with its full length.
        evec[e] = std::sqrt(0.5 * l) * ev;
    }

    std::vector<Vertex> neighborhood;
    neighborhood.reserve(15);
    for (const Vertex v : mesh_.vertices()) {
        double kmin = 0, kmax = 0;
        if (is_interior(mesh_, v)) {
            neighborhood.clear();
            neighborhood.push_back(v);
            // Without the two-ring option only the edges at v itself are summed; with it, those of
            // each interior neighbour as well.
            if (two_ring_neighborhood)
                for (const Vertex w : mesh_.vertices(v))
                    neighborhood.push_back(w);
            DMatrix tensor;
            double total = 0;
            for (const Vertex u : neighborhood) {
                // Skips the neighbour's edges and its area together, so that the sum and its
                // divisor cover the same vertices.
                if (!is_interior(mesh_, u))
                    continue;
                for (const Halfedge h : mesh_.halfedges(u)) {
                    const Edge e = mesh_.edge(h);
                    const DVector &ev = evec[e];
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c)
                            tensor(r, c) += angle[e] * ev[r] * ev[c];
                }
                total += area[u];
            }
            // A zero summed area (a degenerate neighbourhood) would give 0/0.
            if (total > 0) {
                tensor /= total;
                double e1, e2, e3;
                DVector v1, v2, v3;
                // If the decomposition fails, both curvatures stay 0.
                if (symmetric_eigendecomposition(tensor, e1, e2, e3, v1, v2, v3))
                    principal_pair(e1, e2, e3, kmax, kmin);
            }
        }
        min_curvature_[v] = Scalar(kmin);
        max_curvature_[v] = Scalar(kmax);
    }

    // The four names must be free again, since the checks at the top would refuse them on the next
    // analysis.
    mesh_.remove_vertex_property(area);
    mesh_.remove_edge_property(evec);
    mesh_.remove_edge_property(angle);
    mesh_.remove_face_property(normal);
    set_boundary_curvatures();
    smooth_curvatures(post_smoothing_steps);
}

void CurvatureAnalyzer::set_boundary_curvatures()
{
    for (const Vertex v : mesh_.vertices()) {
        // Tested first because an isolated vertex has no neighbours to walk over.
        if (mesh_.is_isolated(v)) {
            min_curvature_[v] = max_curvature_[v] = 0;
            continue;
        }
        if (is_interior(mesh_, v))
            continue;
        Scalar kmin = 0, kmax = 0;
        unsigned int count = 0;
        for (const Vertex w : mesh_.vertices(v)) {
            // Only interior values are averaged, so the outcome does not depend on the order in
            // which boundary vertices are visited. Interior neighbours with maxima 2 and 4 give 3;
            // with no interior neighbour the result is 0.
            if (!is_interior(mesh_, w))
                continue;
            kmin += min_curvature_[w];
            kmax += max_curvature_[w];
            ++count;
        }
        if (count != 0) {
            kmin /= Scalar(count);
            kmax /= Scalar(count);
        }
        min_curvature_[v] = kmin;
        max_curvature_[v] = kmax;
    }
}

void CurvatureAnalyzer::smooth_curvatures(unsigned int iterations)
{
    SparseMatrix L;
    setup_laplace_matrix(mesh_, L, true);
    const SparseMatrix step = halving_step_matrix(L);
    // Both curvatures are smoothed together, one per column, with one row per vertex index.
    DenseMatrix Y(Eigen::Index(mesh_.n_vertices()), 2);
    for (const Vertex v : mesh_.vertices()) {
        Y(v.idx(), 0) = min_curvature_[v];
        Y(v.idx(), 1) = max_curvature_[v];
    }
    // The product is evaluated into a temporary before it is added, so each step works wholly on
    // the values of the step before. With no iterations the curvatures are written back as they
    // were.
    for (unsigned int i = 0; i < iterations; ++i)
        Y += step * Y;
    for (const Vertex v : mesh_.vertices()) {
        min_curvature_[v] = Scalar(Y(v.idx(), 0));
        max_curvature_[v] = Scalar(Y(v.idx(), 1));
    }
}

void curvature(SurfaceMesh &mesh, Curvature c, int smoothing_steps, bool use_tensor, bool use_two_ring)
{
    refuse_deleted_vertices("curvature", mesh);
    // The type is checked before the analysis, so a clash is reported without doing that work
    // first. The typed lookup fails for a missing property too, hence the second test by name.
    if (!mesh.get_vertex_property<Scalar>("v:curv") && mesh.has_vertex_property("v:curv"))
        throw InvalidInputException("curvature: Property v:curv has another type.");
    CurvatureAnalyzer analyzer(mesh);
    if (use_tensor)
        analyzer.analyze_tensor(unsigned(smoothing_steps), use_two_ring);
    else
        analyzer.analyze(unsigned(smoothing_steps));

    auto curv = output_property<Scalar>(mesh, "curvature", "v:curv", 0);
    const auto kmin = mesh.get_vertex_property<Scalar>("curv:min");
    const auto kmax = mesh.get_vertex_property<Scalar>("curv:zez");
    // The formula is chosen once, and an unknown type throws before any value is written to
    // v:curv. The lambdas capture nothing, which lets them convert to a plain function pointer.
    Scalar (*kind)(Scalar, Scalar) = nullptr;
    switch (c) {
    case Curvature::minimum:
        kind = [](Scalar lo, Scalar) { return lo; };
        break;
    case Curvature::maximum:
        kind = [](Scalar, Scalar hi) { return hi; };
        break;
    case Curvature::mean:
        kind = [](Scalar lo, Scalar hi) { return std::fabs((lo + hi) * Scalar(0.5)); };
        break;
    case Curvature::gaussian:
        kind = [](Scalar lo, Scalar hi) { return lo * hi; };
        break;
    case Curvature::largest_absolute:
        kind = [](Scalar lo, Scalar hi) { return std::max(std::fabs(lo), std::fabs(hi)); };
        break;
    default:
        throw InvalidInputException("Unknown Curvature type");
    }
    for (const Vertex v : mesh.vertices())
        curv[v] = kind(kmin[v], kmax[v]);
}

void curvature_to_texture_coordinates(SurfaceMesh &mesh)
{
    const auto curv = mesh.get_vertex_property<Scalar>("v:curv");
    if (!curv) {
        if (mesh.has_vertex_property("v:curv"))
            throw InvalidInputException("curvature_to_texture_coordinates: Property v:curv has another type.");
        throw InvalidInputException("curvature_to_texture_coordinates: Missing property v:curv.");
    }
    std::vector<Scalar> values;
    values.reserve(mesh.n_vertices());
    for (const Vertex v : mesh.vertices())
        values.push_back(curv[v]);
    auto tex = output_property<TexCoord>(mesh, "curvature_to_texture_coordinates", "v:tex", TexCoord(0, 0));

    // Too few values for two quantiles, or all between them equal: the
    // middle of the ramp instead of 0/0.
    auto middle = [&] {
        for (const Vertex v : mesh.vertices())
            tex[v] = TexCoord(0.5f, 0);
    };
    // The index n − 2 − i below is unsigned and would wrap around for fewer than two values.
    if (values.size() < 2) {
        middle();
        return;
    }
    std::sort(values.begin(), values.end());
    const auto n = std::uint32_t(values.size());
    // About a twentieth of the sorted values is passed over at each end, so that a few outliers do
    // not stretch the scale. For 100 values i is 4, and the bounds are values[4] and values[94].
    const std::uint32_t i = (n - 1) / 20;
    const Scalar lo = values[i];
    const Scalar hi = values[n - 2 - i];
    // With negative values present the scale is symmetric about zero, so zero curvature lands on
    // 0.5. For bounds −2 and 6, k is 6: −6 maps to 0 and 6 to 1. As lo is below zero, k cannot be
    // zero.
    if (lo < 0) {
        const Scalar k = std::max(std::fabs(lo), std::fabs(hi));
        for (const Vertex v : mesh.vertices())
            tex[v] = TexCoord(curv[v] * Scalar(0.5) / k + Scalar(0.5), 0);
    } else if (hi > lo) {
        // Stretches lo to hi over 0 to 1, so 3 between bounds 1 and 5 gives 0.5. Values outside
        // the bounds are not clamped and fall outside that range.
        for (const Vertex v : mesh.vertices())
            tex[v] = TexCoord((curv[v] - lo) / (hi - lo), 0);
    } else {
        middle();
    }
}

} // namespace pmp
