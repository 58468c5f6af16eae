/*
 * Checks the discrete mass, Laplace, gradient and divergence operators on meshes small enough to
 * work out by hand. The tests begin with the blocks of a single triangle, go on to the virtual
 * vertex that turns a polygon into a triangle fan, and then compare the assembled sparse matrices
 * with known entries, invariants or a dense assembly of the same blocks. The single-triangle
 * Laplace block has a positive diagonal and the assembled matrix a negative one, so signs flip
 * between the two groups. The last tests run a shared table of operators through cancellation and
 * deleted vertices.
 */
#include "externals/geometry/pmp/algorithms/laplace.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/laplace_blocks.h"
#include "tests/externals/geometry/pmp/algorithms/algorithm_fixtures.h"
#include "tests/externals/geometry/pmp/algorithms/operator_fixtures.h"
#include "tests/externals/geometry/pmp/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace pmp;
using Eigen::Vector3d;
using operator_fixtures::mixed_polygons;
using operator_fixtures::wide;

// For results in double precision that take only a few operations; tests that go through the
// virtual vertex's solve or a whole mesh mostly allow 1e-9.
constexpr double eps = 1e-12;

// Sparse matrices are compared as dense ones, so a stored zero and an absent entry count as equal;
// tests that care about stored entries look at the sparse matrix itself.
DenseMatrix dense(const SparseMatrix &S) { return DenseMatrix(S); }

TEST(TriangleBlocks, right_triangle_mass_laplace_and_gradient)
{
    const Vector3d p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    DiagonalMatrix M;
    setup_triangle_mass_matrix(p0, p1, p2, M);
    // The area is 0.5. Corner 0 gets 0.125 * (1 * cot 45° + 1 * cot 45°) = 0.25 and the others
    // 0.125 each, the same as the obtuse split T/2, T/4, T/4, so both rules agree at exactly 90°.
    EXPECT_EQ(M.diagonal(), Vector3d(0.25, 0.125, 0.125)); // the right angle is not obtuse
    Eigen::Matrix3d L;
    // Off the diagonal stands minus half the cotangent of the opposite angle: 45° gives -0.5 for
    // the edges 0-1 and 0-2, and the right angle at corner 0 gives 0 for the edge 1-2. The
    // diagonal makes each row sum to zero.
    L << 1, -0.5, -0.5, -0.5, 0.5, 0, -0.5, 0, 0.5;
    EXPECT_LT((triangle_laplace_block(p0, p1, p2) - L).norm(), eps);
    DenseMatrix G;
    setup_triangle_gradient_matrix(p0, p1, p2, G);
    Eigen::Matrix3d expected;
    // Columns are corners and rows are x, y and z. The hat function of corner 1 grows by 1 along
    // x, that of corner 2 along y, and that of corner 0 falls along both; nothing changes along z.
    expected << -1, 1, 0, -1, 0, 1, 0, 0, 0;
    EXPECT_EQ(G, DenseMatrix(expected));
}

TEST(TriangleBlocks, obtuse_corner_takes_half_the_area)
{
    DiagonalMatrix M;
    setup_triangle_mass_matrix(Vector3d(0, 0, 0), Vector3d(4, 0, 0), Vector3d(2, 0.5, 0), M);
    // Base 4 and height 0.5 give the area 1, so the obtuse corner 2 takes 0.5 and the two sharp
    // ones 0.25 each.
    EXPECT_EQ(M.diagonal(), Vector3d(0.25, 0.25, 0.5));
    // Every order of the corners gives the obtuse one T/2.
    setup_triangle_mass_matrix(Vector3d(2, 0.5, 0), Vector3d(0, 0, 0), Vector3d(4, 0, 0), M);
    EXPECT_EQ(M.diagonal(), Vector3d(0.5, 0.25, 0.25));
}

TEST(TriangleBlocks, acute_triangle_splits_voronoi_areas_summing_to_the_area)
{
    // The dot products of the edges at the three corners are 1.6, 2.4 and 1.38, all positive, so
    // the triangle is acute and no corner takes the obtuse split.
    const Vector3d p0(0, 0, 0), p1(2, 0, 0), p2(0.8, 1.5, 0.3);
    DiagonalMatrix M;
    setup_triangle_mass_matrix(p0, p1, p2, M);
    EXPECT_NEAR(M.diagonal().sum(), 0.5 * (p1 - p0).cross(p2 - p0).norm(), eps);
    // Corner 0's Voronoi region: its two half edges times the cotangents opposite.
    auto cot = [](const Vector3d &a, const Vector3d &b, const Vector3d &c) {
        // The cotangent of the angle at a: the dot product carries the cosine and the cross
        // product's length the sine, so the edge lengths cancel.
        return (b - a).dot(c - a) / (b - a).cross(c - a).norm();
    };
    const double m0 = 0.125 * ((p1 - p0).squaredNorm() * cot(p2, p0, p1) + (p2 - p0).squaredNorm() * cot(p1, p2, p0));
    EXPECT_NEAR(M.diagonal()[0], m0, eps);
    // The Laplace block's half cotangents.
    const Eigen::Matrix3d L = triangle_laplace_block(p0, p1, p2);
    EXPECT_NEAR(L(0, 1), -0.5 * cot(p2, p0, p1), eps);
    EXPECT_NEAR(L(1, 2), -0.5 * cot(p0, p1, p2), eps);
    EXPECT_NEAR(L(0, 2), -0.5 * cot(p1, p2, p0), eps);
    EXPECT_LT(L.rowwise().sum().norm(), eps);
}

TEST(TriangleBlocks, degenerate_triangles_give_zero_mass_and_laplace)
{
    DiagonalMatrix M;
    DenseMatrix G;
    const Vector3d a(0, 0, 0), b(1, 0, 0), c(2, 0, 0);
    setup_triangle_mass_matrix(a, b, c, M);
    EXPECT_EQ(M.diagonal(), Vector3d::Zero());
    EXPECT_EQ(triangle_laplace_block(a, b, c), Eigen::Matrix3d::Zero());
    setup_triangle_gradient_matrix(a, b, c, G);
    // The gradient block is not zeroed like the other two: a triangle without area leaves entries
    // that are not finite, so a caller cannot count on zeros here.
    EXPECT_FALSE(G.allFinite());
    // A float sliver whose Heron product rounds below zero: a NaN area
    // counts as degenerate instead of giving NaN weights.
    const Vector3d p1 = wide(Point(1, 0.236088976f, 0)), p2 = wide(Point(0.146755889f, 0.0346474461f, 0));
    EXPECT_EQ(triangle_laplace_block(a, p1, p2), Eigen::Matrix3d::Zero());
}

// A regular polygon turned and moved in space.
DenseMatrix regular_polygon(int n)
{
    // The tilt keeps the polygon out of the coordinate planes, so the weights cannot depend on a
    // coordinate being constant.
    const Eigen::Matrix3d turn = (Eigen::AngleAxisd(0.7, Vector3d(1, 2, 3).normalized())).toRotationMatrix();
    DenseMatrix X(n, 3);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        // One corner per row, at distance 2 from the centre (5, -1, 3).
        X.row(i) = (turn * Vector3d(2 * std::cos(a), 2 * std::sin(a), 0) + Vector3d(5, -1, 3)).transpose();
    }
    return X;
}

TEST(VirtualVertex, regular_polygons_get_equal_weights_and_the_centroid)
{
    for (int n : {4, 5, 6, 9}) {
        const DenseMatrix X = regular_polygon(n);
        Eigen::VectorXd w;
        compute_virtual_vertex(X, w);
        ASSERT_EQ(w.size(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(w[i], 1.0 / n, 1e-9) << n;
        // The virtual vertex is the weighted sum of the corners. With equal weights the cosines
        // and sines cancel over the full turn and only the offset (5, -1, 3) is left.
        const Vector3d pv = X.transpose() * w;
        EXPECT_LT((pv - Vector3d(5, -1, 3)).norm(), 1e-9) << n;
    }
}

TEST(VirtualVertex, rank_deficient_system_still_gives_minimum_norm_weights)
{
    // All corners on one point: every cross product vanishes, only the
    // sum row is left, and its minimum-norm solution is 1/n each.
    DenseMatrix X = DenseMatrix::Ones(4, 3);
    Eigen::VectorXd w;
    compute_virtual_vertex(X, w);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(w[i], 0.25, 1e-12);
}

TEST(LaplaceMatrix, right_triangle_entries_with_the_zero_stored)
{
    const SurfaceMesh m = mesh_fixtures::one_triangle();
    SparseMatrix L;
    setup_laplace_matrix(m, L);
    ASSERT_EQ(L.rows(), 3);
    // The edge 1-2 faces the right angle and weighs 0, yet its two entries are stored: 3 diagonal
    // and 6 off-diagonal ones. The pattern follows the connectivity and not the values.
    EXPECT_EQ(L.nonZeros(), 9);
    // The assembled matrix is the negated block, so the diagonal 1, 0.5, 0.5 turns up here as -1,
    // -0.5, -0.5.
    EXPECT_NEAR(L.coeff(0, 0), -1, eps);
    EXPECT_NEAR(L.coeff(1, 1), -0.5, eps);
    EXPECT_NEAR(L.coeff(2, 2), -0.5, eps);
    EXPECT_NEAR(L.coeff(0, 1), 0.5, eps);
    EXPECT_NEAR(L.coeff(1, 0), 0.5, eps);
    EXPECT_NEAR(L.coeff(0, 2), 0.5, eps);
    EXPECT_NEAR(L.coeff(1, 2), 0, eps);
    DiagonalMatrix M;
    setup_mass_matrix(m, M);
    EXPECT_EQ(M.diagonal(), Vector3d(0.25, 0.125, 0.125));
}

TEST(LaplaceMatrix, clamping_removes_the_obtuse_weight_and_keeps_zero_sums)
{
    SurfaceMesh m;
    auto v = mesh_fixtures::add_points(m, {{0, 0, 0}, {4, 0, 0}, {2, 0.5f, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    SparseMatrix L, C;
    setup_laplace_matrix(m, L, false);
    setup_laplace_matrix(m, C, true);
    // The obtuse corner at vertex 2 gives the edge 0-1 a negative weight.
    const double w = L.coeff(0, 1);
    // The cotangent at vertex 2 is -3.75 / 2 = -1.875, so w is about -0.9375. The checks below
    // would show nothing about clamping if w were not negative.
    ASSERT_LT(w, 0);
    EXPECT_EQ(L.coeff(1, 0), w);
    EXPECT_EQ(C.coeff(0, 1), 0);
    EXPECT_EQ(C.coeff(1, 0), 0);
    // A diagonal entry is minus the sum of its edge weights, so dropping w from the sum adds w to
    // the entry: at vertex 0, -(-0.9375 + 2) = -1.0625 becomes -2. Clamping the edge alone would
    // break the zero row sums.
    EXPECT_NEAR(C.coeff(0, 0), L.coeff(0, 0) + w, eps);
    EXPECT_NEAR(C.coeff(1, 1), L.coeff(1, 1) + w, eps);
    // Vertex 2 does not touch the clamped edge, so its diagonal must stay bit for bit the same.
    EXPECT_EQ(C.coeff(2, 2), L.coeff(2, 2));
    const DenseMatrix D = dense(C);
    EXPECT_LT(D.rowwise().sum().norm(), eps);
    EXPECT_LT(D.colwise().sum().norm(), eps);
}

TEST(LaplaceMatrix, triangle_meshes_sum_to_zero_and_masses_to_the_area)
{
    for (const SurfaceMesh &m : {algorithm_fixtures::icosahedron(), algorithm_fixtures::uv_sphere(8, 12), mesh_fixtures::fan(5, false)}) {
        SparseMatrix L;
        setup_laplace_matrix(m, L);
        const DenseMatrix D = dense(L);
        // Zero row sums mean that a constant function has no Laplacian; zero column sums and
        // symmetry follow from each edge giving the same weight to both its ends.
        EXPECT_LT(D.rowwise().sum().cwiseAbs().maxCoeff(), 1e-9);
        EXPECT_LT(D.colwise().sum().cwiseAbs().maxCoeff(), 1e-9);
        EXPECT_LT((D - D.transpose()).norm(), 1e-12);
        DiagonalMatrix M;
        setup_mass_matrix(m, M);
        // Lumping only shares out the area among the vertices, so the masses must add up to it.
        // The tolerance scales with the area to suit meshes of different size.
        EXPECT_NEAR(M.diagonal().sum(), surface_area(m), 1e-5 * surface_area(m));
    }
}

TEST(LaplaceMatrix, linear_functions_are_harmonic_at_interior_vertices_of_a_plane)
{
    // Triangles, quads and an irregular planar pentagon-free grid with moved interior vertices.
    for (bool triangles : {true, false}) {
        SurfaceMesh m = algorithm_fixtures::grid(4, triangles, false);
        // Only interior vertices move, and only in x and y, so the outline and the plane stay
        // while the cells lose their regular shape. On an even grid the weights could cancel by
        // symmetry alone.
        for (const Vertex v : m.vertices())
            if (!m.is_boundary(v))
                m.position(v) += Point(0.1f * float(v.idx() % 3), -0.07f * float(v.idx() % 2), 0);
        SparseMatrix L;
        setup_laplace_matrix(m, L);
        DenseMatrix X;
        coordinates_to_matrix(m, X);
        Eigen::VectorXd f = X.col(0) * 0.3 - X.col(1) * 1.7 + Eigen::VectorXd::Constant(X.rows(), 2.0);
        const Eigen::VectorXd Lf = L * f;
        // The coordinates are linear functions too, so each column of L * X must also vanish
        // inside. Boundary vertices are left out because their neighbours lie on one side only and
        // the terms do not cancel.
        const DenseMatrix LX = L * X;
        for (const Vertex v : m.vertices())
            if (!m.is_boundary(v)) {
                EXPECT_NEAR(Lf[v.idx()], 0, 1e-9) << triangles << " " << v.idx();
                EXPECT_LT(LX.row(v.idx()).norm(), 1e-9) << triangles << " " << v.idx();
            }
    }
}

TEST(LaplaceMatrix, unit_quad_reduces_through_the_centre)
{
    const SurfaceMesh m = mesh_fixtures::unit_quad();
    DiagonalMatrix M;
    setup_mass_matrix(m, M);
    // The quad has area 1 and its corners are alike, so each must end up with a quarter, the
    // virtual vertex's share included.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(M.diagonal()[i], 0.25, eps);
    SparseMatrix L;
    setup_laplace_matrix(m, L);
    EXPECT_LT(dense(L).rowwise().sum().norm(), eps);
    // The fan's right angles are at the centre, so only the spokes weigh
    // (1 each); spreading the centre by weights 1/4 couples every pair of
    // corners by 0.25: 0 - 1/4 - 1/4 + 4/16 from the positive blocks.
    for (int j = 1; j < 4; ++j)
        EXPECT_NEAR(L.coeff(0, j), 0.25, eps) << j;
    // In the positive blocks the corner's own entry is 1 - 2 * 1/4 + 4/16 = 0.75, which also
    // balances the three couplings of 0.25 in its row.
    EXPECT_NEAR(L.coeff(0, 0), -0.75, eps);
}

TEST(LaplaceMatrix, polygon_meshes_match_a_dense_assembly_of_the_blocks)
{
    const SurfaceMesh m = mixed_polygons();
    SparseMatrix L;
    setup_laplace_matrix(m, L);
    // One matrix is negated against the other, so their sum and not their difference has to
    // vanish.
    EXPECT_LT((dense(L) + operator_fixtures::dense_positive_laplace(m)).norm(), 1e-12);
    DiagonalMatrix M;
    setup_mass_matrix(m, M);
    EXPECT_LT((M.diagonal() - operator_fixtures::dense_mass(m)).norm(), 1e-12);
    EXPECT_LT(dense(L).rowwise().sum().cwiseAbs().maxCoeff(), 1e-9);
}

TEST(GradientMatrix, rows_per_triangle_and_exact_on_linear_functions)
{
    SparseMatrix G, D;
    setup_gradient_matrix(mesh_fixtures::unit_quad(), G);
    // The quad is split into 4 fan triangles with 3 rows each. The virtual vertex gets no column
    // of its own, which is why the divergence has 4 rows for the 4 corners.
    EXPECT_EQ(G.rows(), 12);
    setup_divergence_matrix(mesh_fixtures::unit_quad(), D);
    EXPECT_EQ(D.rows(), 4);
    EXPECT_EQ(D.cols(), 12);

    const SurfaceMesh ico = algorithm_fixtures::icosahedron();
    setup_gradient_matrix(ico, G);
    EXPECT_EQ(G.rows(), 3 * 20);

    // A planar mesh of triangles, a quad and a pentagon: the gradient of
    // f = a.x is a on every triangle, fan triangles included (1 + 4 + 5 + 1).
    SurfaceMesh m = mixed_polygons();
    // Flattening makes the faces planar and coplanar, so that a single vector a can be the
    // gradient on all of them.
    for (const Vertex v : m.vertices())
        m.position(v)[2] = 0;
    setup_gradient_matrix(m, G);
    ASSERT_EQ(G.rows(), 3 * 11);
    ASSERT_EQ(G.cols(), 9);
    DenseMatrix X;
    coordinates_to_matrix(m, X);
    // The z component has to be 0: a gradient on a triangle lies in its plane, so a part along the
    // normal could not be recovered.
    const Vector3d a(0.4, -1.3, 0);
    const Eigen::VectorXd grad = G * (X * a);
    for (int t = 0; t < 11; ++t)
        EXPECT_LT((grad.segment(3 * t, 3) - a).norm(), 1e-9) << t;
}

// The gradient written out from the blocks: a triangle's 3 rows, or a
// polygon's fan (3 rows per fan triangle over its corners and the virtual
// vertex) times the prolongation.
DenseMatrix dense_gradient(const SurfaceMesh &m)
{
    // Each face's corners with its local matrix, kept in face order because the row blocks are
    // stacked in that order and compared row by row with the sparse matrix.
    std::vector<std::pair<std::vector<Vertex>, DenseMatrix>> rows;
    Eigen::Index total = 0;
    for (const Face f : m.faces()) {
        const auto poly = operator_fixtures::polygon(m, f);
        const int k = int(poly.v.size());
        DenseMatrix local;
        if (k == 3) {
            setup_triangle_gradient_matrix(poly.x[0], poly.x[1], poly.x[2], local);
        } else {
            // Column k, the last one, belongs to the virtual vertex. It is there only until the
            // prolongation below folds it into the corner columns.
            DenseMatrix K = DenseMatrix::Zero(3 * k, k + 1), b;
            for (int i = 0; i < k; ++i) {
                const int j = (i + 1) % k;
                setup_triangle_gradient_matrix(poly.x[i], poly.x[j], poly.pv, b);
                // Fan triangle i has the corners i, j and the virtual vertex. For k = 4 and i = 3,
                // j wraps to 0 and the block lands in rows 9 to 11, columns 3, 0 and 4.
                K.block(3 * i, i, 3, 1) += b.col(0);
                K.block(3 * i, j, 3, 1) += b.col(1);
                K.block(3 * i, k, 3, 1) += b.col(2);
            }
            // (3k x (k+1)) times ((k+1) x k) leaves 3k x k, one column per corner, so polygons and
            // triangles can be scattered the same way.
            local = K * operator_fixtures::prolongation(poly.w);
        }
        total += local.rows();
        rows.emplace_back(poly.v, local);
    }
    DenseMatrix G = DenseMatrix::Zero(total, Eigen::Index(m.n_vertices()));
    Eigen::Index r0 = 0;
    for (const auto &[v, local] : rows) {
        // Local column c goes to the column of the face's c-th vertex, while the rows stay in the
        // block that starts at r0.
        for (Eigen::Index c = 0; c < local.cols(); ++c)
            G.block(r0, v[size_t(c)].idx(), local.rows(), 1) += local.col(c);
        r0 += local.rows();
    }
    return G;
}

TEST(GradientMatrix, polygon_meshes_match_a_dense_assembly_of_the_blocks)
{
    const SurfaceMesh m = mixed_polygons();
    SparseMatrix G;
    setup_gradient_matrix(m, G);
    const DenseMatrix expected = dense_gradient(m);
    ASSERT_EQ(G.rows(), expected.rows());
    EXPECT_LT((dense(G) - expected).norm(), 1e-12);
}

TEST(DivergenceMatrix, divergence_of_gradient_is_the_laplace_matrix)
{
    for (const SurfaceMesh &m : {mixed_polygons(), algorithm_fixtures::icosahedron(), mesh_fixtures::cube_quads()}) {
        SparseMatrix G, D, L;
        setup_gradient_matrix(m, G);
        setup_divergence_matrix(m, D);
        setup_laplace_matrix(m, L);
        EXPECT_EQ(D.cols(), G.rows());
        // With the sign convention used here the product gives the negative-diagonal Laplace
        // matrix directly, for triangles, quads and mixed polygons alike.
        EXPECT_LT((dense(D * G) - dense(L)).norm(), 1e-9);
    }
}

TEST(UniformOperators, valences_and_graph_laplace)
{
    SurfaceMesh m = mesh_fixtures::fan(6, true);
    const Vertex lone = m.add_vertex(Point(5, 5, 5));
    SparseMatrix L;
    setup_uniform_laplace_matrix(m, L);
    EXPECT_EQ(L.coeff(0, 0), -6);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(L.coeff(0, i), 1.0);
    // A rim vertex of the closed fan has valence 3: the centre and its two neighbours on the rim.
    EXPECT_EQ(L.coeff(1, 1), -3);
    int stored = 0;
    // The isolated vertex keeps exactly one stored entry, an explicit 0 on the diagonal, so its
    // place in the sparsity pattern exists although it has no edges.
    for (SparseMatrix::InnerIterator it(L, lone.idx()); it; ++it) {
        EXPECT_EQ(it.row(), int(lone.idx()));
        EXPECT_EQ(it.value(), 0);
        ++stored;
    }
    EXPECT_EQ(stored, 1);
    DiagonalMatrix M;
    setup_uniform_mass_matrix(m, M);
    EXPECT_EQ(M.diagonal()[0], 6);
    EXPECT_EQ(M.diagonal()[1], 3);
    EXPECT_EQ(M.diagonal()[lone.idx()], 0);
}

TEST(Coordinates, round_trip_is_exact_and_short_matrices_are_refused)
{
    SurfaceMesh m = algorithm_fixtures::uv_sphere(6, 7);
    // Float values that are very small, close to the largest float, and not an exact decimal. A
    // double holds each float exactly, so the way there and back may not change a bit.
    m.position(Vertex(3)) = Point(1e-30f, 3.4e38f, -0.1f);
    const std::vector<Point> before = m.positions();
    DenseMatrix X;
    coordinates_to_matrix(m, X);
    ASSERT_EQ(X.rows(), Eigen::Index(m.n_vertices()));
    // Wiping the positions makes sure that the equality below comes from the write and not from
    // untouched data.
    for (auto &p : m.positions())
        p = Point(0, 0, 0);
    matrix_to_coordinates(X, m);
    EXPECT_EQ(m.positions(), before);
    try {
        matrix_to_coordinates(X.topRows(3), m);
        FAIL();
    } catch (const InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "matrix_to_coordinates: Matrix smaller than n_vertices x 3.");
    }
    // The size is checked before anything is written, so a refused matrix leaves no vertex half
    // updated.
    EXPECT_EQ(m.positions(), before);
}

// One row of the table shared by the cancellation and deleted-vertex tests. The name must equal
// the prefix of the operator's error message, and polls says whether the operator heeds
// cancel_requested.
struct Operation {
    const char *name;
    std::function<void(SurfaceMesh &)> run;
    bool polls;
};

std::vector<Operation> operations()
{
    // The matrix for matrix_to_coordinates has vertices_size() rows, enough even after a deletion,
    // so the size check cannot hide the deleted-vertex error. Its zeros would show up in the
    // positions if a cancelled call wrote any.
    return {
        {"setup_mass_matrix", [](SurfaceMesh &m) { DiagonalMatrix M; setup_mass_matrix(m, M); }, false},
        {"setup_uniform_mass_matrix", [](SurfaceMesh &m) { DiagonalMatrix M; setup_uniform_mass_matrix(m, M); }, false},
        {"setup_laplace_matrix", [](SurfaceMesh &m) { SparseMatrix L; setup_laplace_matrix(m, L, true); }, true},
        {"setup_uniform_laplace_matrix", [](SurfaceMesh &m) { SparseMatrix L; setup_uniform_laplace_matrix(m, L); }, true},
        {"setup_gradient_matrix", [](SurfaceMesh &m) { SparseMatrix G; setup_gradient_matrix(m, G); }, true},
        {"setup_divergence_matrix", [](SurfaceMesh &m) { SparseMatrix D; setup_divergence_matrix(m, D); }, true},
        {"coordinates_to_matrix", [](SurfaceMesh &m) { DenseMatrix X; coordinates_to_matrix(m, X); }, true},
        {"matrix_to_coordinates", [](SurfaceMesh &m) { matrix_to_coordinates(DenseMatrix::Zero(Eigen::Index(m.vertices_size()), 3), m); }, true},
    };
}

TEST(Operators, cancel_flag_stops_every_operator_but_the_masses)
{
    for (const auto &op : operations()) {
        SurfaceMesh m = mixed_polygons();
        const std::vector<Point> before = m.positions();
        m.cancel_requested = true;
        if (op.polls) {
            try {
                op.run(m);
                // ADD_FAILURE records the miss and lets the loop go on to the remaining operators,
                // where FAIL would leave the test.
                ADD_FAILURE() << op.name;
            } catch (const MeshOperationInterrupted &e) {
                EXPECT_STREQ(e.what(), "Mesh operation canceled.") << op.name;
            }
        } else {
            EXPECT_NO_THROW(op.run(m)) << op.name;
        }
        EXPECT_EQ(m.positions(), before) << op.name;
    }
}

TEST(Operators, cancelled_assembly_leaves_the_output_untouched)
{
    SurfaceMesh m = mixed_polygons();
    m.cancel_requested = true;
    SparseMatrix keep(2, 2);
    // A 2 x 2 matrix with a single 7 resembles no result for this 9-vertex mesh, so an output that
    // was resized, cleared or partly filled would be noticed.
    keep.insert(1, 0) = 7;
    for (auto build : std::vector<std::function<void(SparseMatrix &)>>{
             [&](SparseMatrix &S) { setup_laplace_matrix(m, S); }, [&](SparseMatrix &S) { setup_uniform_laplace_matrix(m, S); },
             [&](SparseMatrix &S) { setup_gradient_matrix(m, S); }, [&](SparseMatrix &S) { setup_divergence_matrix(m, S); }}) {
        SparseMatrix S = keep;
        EXPECT_THROW(build(S), MeshOperationInterrupted);
        EXPECT_EQ(dense(S), dense(keep));
    }
}

TEST(Operators, deleted_vertices_are_refused_by_name)
{
    for (const auto &op : operations()) {
        SurfaceMesh m = mixed_polygons();
        // A fresh mesh for each operator, with its last vertex marked as deleted. Vertex indices
        // serve directly as matrix rows and columns, so a deleted vertex would occupy one of them.
        m.delete_vertex(Vertex(8));
        try {
            op.run(m);
            ADD_FAILURE() << op.name;
        } catch (const InvalidInputException &e) {
            EXPECT_EQ(std::string(e.what()), std::string(op.name) + ": Mesh has deleted vertices.");
        }
    }
}

} // namespace
