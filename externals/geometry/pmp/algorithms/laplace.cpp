/*
 * Assembles the mesh operators face by face: read_face gathers the corners, a small block is
 * computed for them, and its entries go to the rows and columns of the corners' vertices. A
 * triangle uses its block directly. Another polygon is cut into a fan round a virtual vertex,
 * whose contribution is folded back onto the real corners, so there is still one unknown per mesh
 * vertex. Gradient and divergence number the fan triangles alike and must go on doing so. Sparse
 * results are built from triplets in a local matrix and then swapped into the caller's.
 */
#include "externals/geometry/pmp/algorithms/laplace.h"

#include "externals/geometry/pmp/algorithms/laplace_blocks.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

#include <limits>
#include <vector>

namespace pmp {

namespace {

using Eigen::Matrix3d;
using Eigen::Vector3d;
using Eigen::VectorXd;
using Triplet = Eigen::Triplet<double, int>;

// Smallest normal double. The guards are written as !(s > degenerate_area) and not as s <=
// degenerate_area, so that a NaN also takes the degenerate branch.
constexpr double degenerate_area = std::numeric_limits<double>::min();

// One face's corners in halfedge order and their positions, widened; the
// buffers are reused from face to face.
struct FaceCorners {
    std::vector<Vertex> vertices;
    std::vector<Vector3d> points;

    int size() const { return int(vertices.size()); }
    const Vector3d &point(int i) const { return points[size_t(i)]; }
    // The polygon matrix: row i is corner i.
    DenseMatrix polygon() const
    {
        DenseMatrix X(size(), 3);
        for (int i = 0; i < size(); ++i)
            X.row(i) = points[size_t(i)].transpose();
        return X;
    }
};

// Corners start at the to-vertex of the face's first halfedge, and points[i] belongs to
// vertices[i]. The buffers are overwritten for the next face, so references from
// FaceCorners::point must not be kept. The mass operator passes poll = false because it must not
// be interrupted.
void read_face(const SurfaceMesh &mesh, Face f, bool poll, FaceCorners &c)
{
    c.vertices.clear();
    for (const Halfedge h : mesh.halfedges(f)) {
        if (poll)
            poll_cancel(mesh);
        c.vertices.push_back(mesh.to_vertex(h));
    }
    c.points.resize(c.vertices.size());
    for (size_t i = 0; i < c.vertices.size(); ++i) {
        if (poll)
            poll_cancel(mesh);
        const Point &p = mesh.position(c.vertices[i]);
        c.points[i] = Vector3d(p[0], p[1], p[2]);
    }
}

// Rows 0 .. n-1 the identity, row n the weights: a value at the virtual
// vertex is the weighted sum of the corners' values.
DenseMatrix prolongation(const VectorXd &w)
{
    // The rows of P sum to 1 when the weights do, so a constant passes through unchanged. The
    // folded Laplace rows therefore still sum to zero, and the folded masses still add up to the
    // fan's area.
    const Eigen::Index n = w.size();
    DenseMatrix P = DenseMatrix::Zero(n + 1, n);
    P.topRows(n).setIdentity();
    P.row(n) = w.transpose();
    return P;
}

// The polygon's fan: triangle i is (x_i, x_j, pv) with local corners
// (i, j, n), j the next corner round.
struct Fan {
    VectorXd weights;
    Vector3d virtual_point;
    int n = 0;

    explicit Fan(const FaceCorners &c) : n(c.size())
    {
        const DenseMatrix X = c.polygon();
        compute_virtual_vertex(X, weights);
        virtual_point = X.transpose() * weights;
    }
    // Wraps round at the last corner, so an n-gon gives n triangles: for n = 5, corner 4 pairs
    // with corner 0.
    static int next(int i, int n) { return i + 1 == n ? 0 : i + 1; }
};

// P^T K P of the fan's summed mass blocks, lumped by row sums.
VectorXd polygon_mass(const FaceCorners &c)
{
    const Fan fan(c);
    const int n = fan.n;
    DenseMatrix K = DenseMatrix::Zero(n + 1, n + 1);
    DiagonalMatrix block;
    for (int i = 0; i < n; ++i) {
        const int j = Fan::next(i, n);
        setup_triangle_mass_matrix(c.point(i), c.point(j), fan.virtual_point, block);
        // A real corner belongs to two neighbouring fan triangles and collects from both; the
        // virtual vertex collects from each triangle.
        K(i, i) += block.diagonal()[0];
        K(j, j) += block.diagonal()[1];
        K(n, n) += block.diagonal()[2];
    }
    const DenseMatrix P = prolongation(fan.weights);
    // K is diagonal, so the row sum comes to K(i,i) + w_i K(n,n): the virtual vertex's area is
    // shared out by weight. In a unit square each corner has 2 x 0.0625 of its own and gets 0.25 x
    // 0.5 from the centre, 0.25 in total, and the four corners add up to 1.
    return (P.transpose() * K * P).rowwise().sum();
}

// Sums the fan's blocks into an (n + 1) x (n + 1) matrix and removes the virtual vertex by P^T K
// P, leaving n x n over the real corners. The product stays symmetric and positive semi-definite;
// the sign is turned later, when setup_laplace_matrix emits the entries.
DenseMatrix polygon_laplace(const FaceCorners &c)
{
    const Fan fan(c);
    const int n = fan.n;
    DenseMatrix K = DenseMatrix::Zero(n + 1, n + 1);
    for (int i = 0; i < n; ++i) {
        const int j = Fan::next(i, n);
        const Matrix3d block = triangle_laplace_block(c.point(i), c.point(j), fan.virtual_point);
        const int index[3] = {i, j, n};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                K(index[a], index[b]) += block(a, b);
    }
    const DenseMatrix P = prolongation(fan.weights);
    return P.transpose() * K * P;
}

// Stacks the fan's gradients, three rows per triangle in the order of i. Only the columns are
// folded, because rows belong to triangles and not to corners: a quad gives a 12 x 4 block.
// setup_divergence_matrix depends on this row order.
DenseMatrix polygon_gradient(const FaceCorners &c)
{
    const Fan fan(c);
    const int n = fan.n;
    DenseMatrix K = DenseMatrix::Zero(3 * n, n + 1);
    DenseMatrix block;
    for (int i = 0; i < n; ++i) {
        const int j = Fan::next(i, n);
        setup_triangle_gradient_matrix(c.point(i), c.point(j), fan.virtual_point, block);
        K.block(3 * i, i, 3, 1) += block.col(0);
        K.block(3 * i, j, 3, 1) += block.col(1);
        K.block(3 * i, n, 3, 1) += block.col(2);
    }
    return K * prolongation(fan.weights);
}

// Rows after fanning: one triangle per triangle, m per m-gon.
Eigen::Index count_triangles(const SurfaceMesh &mesh)
{
    // The divergence sizes its area vector by this count, so it must agree with the rows the
    // gradient emits. One triangle and one quad give 1 + 4 = 5 triangles and so 15 rows.
    Eigen::Index t = 0;
    for (const Face f : mesh.faces()) {
        poll_cancel(mesh);
        const size_t m = mesh.valence(f);
        t += m == 3 ? 1 : Eigen::Index(m);
    }
    return t;
}

// Columns outer, rows inner, polling before each entry, zeros included.
template <typename Block, typename Emit> void emit_block(const SurfaceMesh &mesh, const Block &block, Emit emit)
{
    for (Eigen::Index col = 0; col < block.cols(); ++col)
        for (Eigen::Index row = 0; row < block.rows(); ++row) {
            poll_cancel(mesh);
            emit(int(row), int(col), block(row, col));
        }
}

// Goes by columns, which equals going by rows because the matrix is symmetric; a negative weight
// is met once from each end of its edge. The diagonal needs a second sweep, since the removed
// total is known only after the first. Weights 0.5, 0.4 and -0.1 with diagonal -0.8 become 0.5,
// 0.4 and 0 with -0.9, so the column still sums to zero.
void clamp_negative_weights(const SurfaceMesh &mesh, SparseMatrix &L)
{
    for (int k = 0; k < L.outerSize(); ++k) {
        double removed = 0;
        for (SparseMatrix::InnerIterator it(L, k); it; ++it) {
            poll_cancel(mesh);
            if (it.row() != k && it.value() < 0) {
                removed += -it.value();
                it.valueRef() = 0;
            }
        }
        for (SparseMatrix::InnerIterator it(L, k); it; ++it) {
            poll_cancel(mesh);
            if (it.row() == k && it.value() < 0)
                it.valueRef() = it.value() - removed;
        }
    }
}

} // namespace

// With p the weighted sum of the corners and d_k the edge leaving corner k, twice the area of fan
// triangle k is |(p - x_k) x d_k|. Setting the derivative of the summed squares to zero gives A w
// = b, where A and b consist of dot products of the cached cross products x_i x d_k.
void compute_virtual_vertex(const DenseMatrix &polygon, VectorXd &weights)
{
    const int n = int(polygon.rows());
    std::vector<Vector3d> x(n), d(n);
    for (int i = 0; i < n; ++i)
        x[i] = polygon.row(i).transpose();
    for (int k = 0; k < n; ++k)
        d[k] = x[k + 1 == n ? 0 : k + 1] - x[k];
    // x_i x d_k for every pair, row i, column k.
    std::vector<Vector3d> xd(size_t(n) * size_t(n));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            xd[size_t(i) * size_t(n) + size_t(k)] = x[i].cross(d[k]);
    auto at = [&](int i, int k) -> const Vector3d & { return xd[size_t(i) * size_t(n) + size_t(k)]; };

    DenseMatrix A(n + 1, n);
    VectorXd b(n + 1);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k)
                s += at(i, k).dot(at(j, k));
            A(i, j) = A(j, i) = s;
        }
        double s = 0;
        for (int k = 0; k < n; ++k)
            s += at(i, k).dot(at(k, k));
        b(i) = s;
    }
    A.row(n).setOnes();
    b(n) = 1;
    // A has rank 3 at most without the row of ones, so for larger polygons many weights give the
    // same point. This decomposition copes with the lost rank and returns the least-squares
    // solution of smallest norm, which is 0.25 per corner for a square.
    weights = A.completeOrthogonalDecomposition().solve(b);
}

void setup_triangle_mass_matrix(const Vector3d &p0, const Vector3d &p1, const Vector3d &p2, DiagonalMatrix &M)
{
    M.resize(3);
    // The edges run round the triangle, hence the minus signs in the dot products below: d0 is (p1
    // - p0).(p2 - p0). s is twice the area. Corners (0,0), (1,0), (0,1) give s = 1 and cotangents
    // 0, 1, 1, so the masses are 0.25, 0.125 and 0.125, which sum to the area 0.5.
    const Vector3d U = p1 - p0, V = p2 - p1, W = p0 - p2;
    const double s = U.cross(V).norm();
    if (!(s > degenerate_area)) {
        M.diagonal().setZero();
        return;
    }
    const double d0 = -U.dot(W), d1 = -U.dot(V), d2 = -V.dot(W);
    // With an obtuse angle the circumcentre lies outside the triangle and the cotangent formula
    // would give negative parts. Fixed shares replace it: half the area, 0.25 s, for the obtuse
    // corner and a quarter for each of the others, so the sum is still s / 2.
    const bool obtuse0 = d0 < 0, obtuse1 = d1 < 0, obtuse2 = d2 < 0;
    const double cot0 = d0 / s, cot1 = d1 / s, cot2 = d2 / s;
    auto &m = M.diagonal();
    if (obtuse0)
        m[0] = 0.25 * s;
    else if (obtuse1 || obtuse2)
        m[0] = 0.125 * s;
    else
        m[0] = 0.125 * (U.squaredNorm() * cot2 + W.squaredNorm() * cot1);
    if (obtuse1)
        m[1] = 0.25 * s;
    else if (obtuse2 || obtuse0)
        m[1] = 0.125 * s;
    else
        m[1] = 0.125 * (V.squaredNorm() * cot0 + U.squaredNorm() * cot2);
    if (obtuse2)
        m[2] = 0.25 * s;
    else if (obtuse0 || obtuse1)
        m[2] = 0.125 * s;
    else
        m[2] = 0.125 * (W.squaredNorm() * cot1 + V.squaredNorm() * cot0);
}

Matrix3d triangle_laplace_block(const Vector3d &p0, const Vector3d &p1, const Vector3d &p2)
{
    const double sq0 = (p1 - p2).squaredNorm(), sq1 = (p0 - p2).squaredNorm(), sq2 = (p0 - p1).squaredNorm();
    const double l0 = std::sqrt(sq0), l1 = std::sqrt(sq1), l2 = std::sqrt(sq2);
    // Twice the area by Heron. Rounding can push the product of a sliver
    // below zero, so a NaN counts as degenerate too.
    const double s = 0.5 * std::sqrt((l0 - l1 + l2) * (l2 - (l0 - l1)) * (l2 + l1 + l0) * (l1 - l2 + l0));
    if (!(s > degenerate_area))
        return Matrix3d::Zero();
    // By the law of cosines sq1 + sq2 - sq0 is twice the dot product at corner 0, so c0 is half
    // the cotangent there. A right angle at corner 0 with legs of 1 gives c0 = 0 and c1 = c2 =
    // 0.5.
    const double c0 = 0.25 * (sq1 + sq2 - sq0) / s;
    const double c1 = 0.25 * (sq0 + sq2 - sq1) / s;
    const double c2 = 0.25 * (sq0 + sq1 - sq2) / s;
    Matrix3d block;
    // An off-diagonal entry takes the cotangent at the corner facing that edge, and the diagonal
    // balances its row to zero, so constant values have no Laplacian.
    block << c1 + c2, -c2, -c1, -c2, c0 + c2, -c0, -c1, -c0, c0 + c1;
    return block;
}

void setup_triangle_gradient_matrix(const Vector3d &p0, const Vector3d &p1, const Vector3d &p2, DenseMatrix &G)
{
    G.resize(3, 3);
    Vector3d n = (p1 - p0).cross(p2 - p0);
    // n is now the unit normal over twice the area. Crossing it with the edge facing a corner
    // gives a vector in the plane, towards that corner, whose length is one over the height.
    n /= n.squaredNorm();
    G.col(0) = n.cross(p2 - p1);
    G.col(1) = n.cross(p0 - p2);
    G.col(2) = n.cross(p1 - p0);
}

SparseMatrix halving_step_matrix(const SparseMatrix &L)
{
    const VectorXd diagonal = L.diagonal();
    VectorXd scale(diagonal.size());
    // Multiplying from the left scales rows, so the result is in general not symmetric even though
    // L is. A row of -4 and four ones is scaled by 0.125 and becomes -0.5 and four times 0.125.
    for (Eigen::Index i = 0; i < diagonal.size(); ++i)
        scale[i] = diagonal[i] != 0 ? -0.5 / diagonal[i] : 0.0;
    return scale.asDiagonal() * L;
}

void setup_mass_matrix(const SurfaceMesh &mesh, DiagonalMatrix &M)
{
    refuse_deleted_vertices("setup_mass_matrix", mesh);
    const Eigen::Index n = Eigen::Index(mesh.n_vertices());
    M.resize(n);
    // resize does not clear the entries, and the faces only add to them. A vertex without faces
    // keeps this zero.
    M.diagonal().setZero();
    FaceCorners c;
    DiagonalMatrix block;
    for (const Face f : mesh.faces()) {
        read_face(mesh, f, false, c);
        if (c.size() == 3) {
            setup_triangle_mass_matrix(c.point(0), c.point(1), c.point(2), block);
            for (int i = 0; i < 3; ++i)
                M.diagonal()[c.vertices[i].idx()] += block.diagonal()[i];
        } else {
            const VectorXd mu = polygon_mass(c);
            for (int i = 0; i < c.size(); ++i)
                M.diagonal()[c.vertices[i].idx()] += mu[i];
        }
    }
}

void setup_uniform_mass_matrix(const SurfaceMesh &mesh, DiagonalMatrix &M)
{
    refuse_deleted_vertices("setup_uniform_mass_matrix", mesh);
    M.resize(Eigen::Index(mesh.n_vertices()));
    for (const Vertex v : mesh.vertices())
        M.diagonal()[v.idx()] = double(mesh.valence(v));
}

void setup_laplace_matrix(const SurfaceMesh &mesh, SparseMatrix &L, bool clamp)
{
    refuse_deleted_vertices("setup_laplace_matrix", mesh);
    const int n = int(mesh.n_vertices());
    std::vector<Triplet> triplets;
    triplets.reserve(9 * mesh.n_faces());
    FaceCorners c;
    for (const Face f : mesh.faces()) {
        read_face(mesh, f, true, c);
        // Maps local corners to vertex indices and turns the sign, since the blocks are positive
        // semi-definite and L is to be negative.
        auto emit = [&](int r, int col, double value) { triplets.emplace_back(int(c.vertices[r].idx()), int(c.vertices[col].idx()), -value); };
        if (c.size() == 3)
            emit_block(mesh, triangle_laplace_block(c.point(0), c.point(1), c.point(2)), emit);
        else
            emit_block(mesh, polygon_laplace(c), emit);
    }
    SparseMatrix result(n, n);
    // Triplets at the same position are summed, which is how the two faces of an edge join into
    // one weight.
    result.setFromTriplets(triplets.begin(), triplets.end());
    L.swap(result);
    if (clamp)
        clamp_negative_weights(mesh, L);
}

void setup_uniform_laplace_matrix(const SurfaceMesh &mesh, SparseMatrix &L)
{
    refuse_deleted_vertices("setup_uniform_laplace_matrix", mesh);
    const int n = int(mesh.n_vertices());
    std::vector<Triplet> triplets;
    triplets.reserve(8 * size_t(n));
    for (const Vertex v : mesh.vertices()) {
        double count = 0;
        for (const Halfedge h : mesh.halfedges(v)) {
            poll_cancel(mesh);
            triplets.emplace_back(int(v.idx()), int(mesh.to_vertex(h).idx()), 1.0);
            ++count;
        }
        // Minus the neighbour count, so the row sums to zero: a vertex with six neighbours gets
        // -6.
        triplets.emplace_back(int(v.idx()), int(v.idx()), -count);
    }
    SparseMatrix result(n, n);
    result.setFromTriplets(triplets.begin(), triplets.end());
    L.swap(result);
}

void setup_gradient_matrix(const SurfaceMesh &mesh, SparseMatrix &G)
{
    refuse_deleted_vertices("setup_gradient_matrix", mesh);
    const int n = int(mesh.n_vertices());
    std::vector<Triplet> triplets;
    triplets.reserve(9 * size_t(count_triangles(mesh)));
    FaceCorners c;
    DenseMatrix block;
    int row0 = 0;
    for (const Face f : mesh.faces()) {
        poll_cancel(mesh);
        read_face(mesh, f, true, c);
        if (c.size() == 3)
            setup_triangle_gradient_matrix(c.point(0), c.point(1), c.point(2), block);
        else
            block = polygon_gradient(c);
        emit_block(mesh, block, [&](int r, int col, double value) { triplets.emplace_back(row0 + r, int(c.vertices[col].idx()), value); });
        // row0 is the first row of the current face and moves on by 3 after a triangle and by 3m
        // after an m-gon.
        row0 += int(block.rows());
    }
    SparseMatrix result(row0, n);
    result.setFromTriplets(triplets.begin(), triplets.end());
    G.swap(result);
}

void setup_divergence_matrix(const SurfaceMesh &mesh, SparseMatrix &D)
{
    refuse_deleted_vertices("setup_divergence_matrix", mesh);
    SparseMatrix G;
    setup_gradient_matrix(mesh, G);
    // Each triangle's area appears three times, once per gradient component. The loop must visit
    // faces and fan triangles in the order setup_gradient_matrix used, with the fan rebuilt from
    // the same corners. Without degenerate triangles D times G then equals the unclamped Laplace
    // matrix.
    VectorXd area(3 * count_triangles(mesh));
    FaceCorners c;
    Eigen::Index next = 0;
    auto put = [&](double a) {
        area.segment(next, 3).setConstant(a);
        next += 3;
    };
    for (const Face f : mesh.faces()) {
        poll_cancel(mesh);
        read_face(mesh, f, true, c);
        if (c.size() == 3) {
            put(0.5 * (c.point(1) - c.point(0)).cross(c.point(2) - c.point(0)).norm());
            continue;
        }
        const Fan fan(c);
        for (int i = 0; i < fan.n; ++i) {
            poll_cancel(mesh);
            const Vector3d xi = c.point(i);
            put(0.5 * (c.point(Fan::next(i, fan.n)) - xi).cross(fan.virtual_point - xi).norm());
        }
    }
    SparseMatrix result = -G.transpose() * area.asDiagonal();
    D.swap(result);
}

void coordinates_to_matrix(const SurfaceMesh &mesh, DenseMatrix &X)
{
    refuse_deleted_vertices("coordinates_to_matrix", mesh);
    X.resize(Eigen::Index(mesh.n_vertices()), 3);
    for (const Vertex v : mesh.vertices()) {
        poll_cancel(mesh);
        const Point &p = mesh.position(v);
        X.row(v.idx()) = Eigen::RowVector3d(p[0], p[1], p[2]);
    }
}

void matrix_to_coordinates(const DenseMatrix &X, SurfaceMesh &mesh)
{
    refuse_deleted_vertices("matrix_to_coordinates", mesh);
    // Surplus rows and columns are accepted and ignored. The test precedes the first write, so a
    // refused matrix moves no vertex, whereas cancelling in the loop can leave some already moved.
    if (X.rows() < Eigen::Index(mesh.n_vertices()) || X.cols() < 3)
        throw InvalidInputException("matrix_to_coordinates: Matrix smaller than n_vertices x 3.");
    for (const Vertex v : mesh.vertices()) {
        poll_cancel(mesh);
        mesh.position(v) = Point(float(X(v.idx(), 0)), float(X(v.idx(), 1)), float(X(v.idx(), 2)));
    }
}

} // namespace pmp
