// Shared by the operator, curvature, fairing and smoothing tests: Eigen
// views of mesh positions, a mesh mixing triangles with polygons, a grid
// with one zero-area vertex, and a dense assembly of the operators written
// out from the per-triangle blocks.
#pragma once

#include "externals/geometry/pmp/algorithms/laplace_blocks.h"
#include "tests/externals/geometry/pmp/algorithms/algorithm_fixtures.h"

#include <cmath>
#include <vector>

namespace operator_fixtures {

using pmp::DenseMatrix;
using pmp::Face;
using pmp::Point;
using pmp::SurfaceMesh;
using pmp::Vertex;

inline Eigen::Vector3d wide(const Point &p) { return Eigen::Vector3d(p[0], p[1], p[2]); }

inline std::vector<Vertex> corners(const SurfaceMesh &m, Face f)
{
    std::vector<Vertex> v;
    for (const Vertex w : m.vertices(f))
        v.push_back(w);
    return v;
}

// A bent strip: a triangle, a non-planar quad, a pentagon and a triangle,
// each sharing an edge with the next.
inline SurfaceMesh mixed_polygons()
{
    SurfaceMesh m;
    const std::vector<Point> p{{0, 0, 0}, {1, 0, 0.1f}, {0.4f, 1, 0}, {2, 0.2f, 0.3f}, {1.6f, 1.1f, -0.2f},
                               {3, 0.5f, 0}, {2.9f, 1.6f, 0.4f}, {2.1f, 2.2f, 0.1f}, {4, 1.5f, 0.2f}};
    std::vector<Vertex> v;
    for (const auto &q : p)
        v.push_back(m.add_vertex(q));
    m.add_triangle(v[0], v[1], v[2]);
    m.add_quad(v[1], v[3], v[4], v[2]);
    m.add_face({v[3], v[5], v[6], v[7], v[4]});
    m.add_triangle(v[5], v[8], v[6]);
    return m;
}

// The dense (n+1) x n prolongation of a polygon's weights.
inline DenseMatrix prolongation(const Eigen::VectorXd &w)
{
    const Eigen::Index n = w.size();
    DenseMatrix P = DenseMatrix::Zero(n + 1, n);
    for (Eigen::Index i = 0; i < n; ++i)
        P(i, i) = 1;
    P.row(n) = w.transpose();
    return P;
}

struct Polygon {
    std::vector<Vertex> v;
    std::vector<Eigen::Vector3d> x;
    Eigen::VectorXd w;
    Eigen::Vector3d pv;
};

inline Polygon polygon(const SurfaceMesh &m, Face f)
{
    Polygon poly;
    poly.v = corners(m, f);
    DenseMatrix X(poly.v.size(), 3);
    for (size_t i = 0; i < poly.v.size(); ++i) {
        poly.x.push_back(wide(m.position(poly.v[i])));
        X.row(Eigen::Index(i)) = poly.x.back().transpose();
    }
    pmp::compute_virtual_vertex(X, poly.w);
    poly.pv = X.transpose() * poly.w;
    return poly;
}

// The global positive Laplace matrix (minus the library's) and the lumped
// masses, summed face by face from the blocks in dense matrices.
inline DenseMatrix dense_positive_laplace(const SurfaceMesh &m)
{
    const Eigen::Index n = Eigen::Index(m.n_vertices());
    DenseMatrix L = DenseMatrix::Zero(n, n);
    for (const Face f : m.faces()) {
        const Polygon poly = polygon(m, f);
        const int k = int(poly.v.size());
        DenseMatrix local;
        if (k == 3) {
            local = pmp::triangle_laplace_block(poly.x[0], poly.x[1], poly.x[2]);
        } else {
            DenseMatrix K = DenseMatrix::Zero(k + 1, k + 1);
            for (int i = 0; i < k; ++i) {
                const int j = (i + 1) % k;
                const Eigen::Matrix3d b = pmp::triangle_laplace_block(poly.x[i], poly.x[j], poly.pv);
                const int idx[3] = {i, j, k};
                for (int a = 0; a < 3; ++a)
                    for (int c = 0; c < 3; ++c)
                        K(idx[a], idx[c]) += b(a, c);
            }
            const DenseMatrix P = prolongation(poly.w);
            local = P.transpose() * K * P;
        }
        for (int a = 0; a < k; ++a)
            for (int c = 0; c < k; ++c)
                L(poly.v[a].idx(), poly.v[c].idx()) += local(a, c);
    }
    return L;
}

inline Eigen::VectorXd dense_mass(const SurfaceMesh &m)
{
    Eigen::VectorXd mass = Eigen::VectorXd::Zero(Eigen::Index(m.n_vertices()));
    pmp::DiagonalMatrix b;
    for (const Face f : m.faces()) {
        const Polygon poly = polygon(m, f);
        const int k = int(poly.v.size());
        if (k == 3) {
            pmp::setup_triangle_mass_matrix(poly.x[0], poly.x[1], poly.x[2], b);
            for (int i = 0; i < 3; ++i)
                mass[poly.v[i].idx()] += b.diagonal()[i];
            continue;
        }
        DenseMatrix K = DenseMatrix::Zero(k + 1, k + 1);
        for (int i = 0; i < k; ++i) {
            const int j = (i + 1) % k;
            pmp::setup_triangle_mass_matrix(poly.x[i], poly.x[j], poly.pv, b);
            K(i, i) += b.diagonal()[0];
            K(j, j) += b.diagonal()[1];
            K(k, k) += b.diagonal()[2];
        }
        const DenseMatrix P = prolongation(poly.w);
        const DenseMatrix reduced = P.transpose() * K * P;
        for (int i = 0; i < k; ++i)
            mass[poly.v[i].idx()] += reduced.row(i).sum();
    }
    return mass;
}

// Each vertex moved to the nearest point of the line y = x, z = 0 (of a
// grid in the plane z = 0).
inline void flatten_onto_diagonal(SurfaceMesh &m, const std::vector<Vertex> &vertices)
{
    for (const Vertex w : vertices) {
        const Point &p = m.position(w);
        const float t = (p[0] + p[1]) * 0.5f;
        m.position(w) = Point(t, t, 0);
    }
}

// A bumpy 4 x 4 triangle grid whose vertex (2, 2) (index 12) and its whole one-ring
// lie on the line y = x, z = 0: every triangle at that vertex is
// degenerate, so its area is 0.
inline SurfaceMesh collapsed_ring()
{
    SurfaceMesh m = algorithm_fixtures::grid(4, true, false);
    for (const Vertex v : m.vertices())
        if (!m.is_boundary(v))
            m.position(v)[2] = 0.2f * float(v.idx() % 3);
    const Vertex centre(2 * 5 + 2);
    m.position(centre)[2] = 0;
    std::vector<Vertex> ring;
    for (const Vertex w : m.vertices(centre))
        ring.push_back(w);
    flatten_onto_diagonal(m, ring);
    return m;
}

} // namespace operator_fixtures
