/*
 * Closes one boundary loop with a patch of triangles and shapes the patch to match its
 * surroundings. The loop is collected, triangulated at least cost by dynamic programming over its
 * vertices, then refined by rounds of splitting, collapsing, flipping and relaxing, with a final
 * fairing. All steps share two lock properties set before the first triangle is added: what
 * existed then is locked, and what is created later is free to change. The steps depend on this
 * order, since each works on the mesh and the handles left by the one before.
 */
#include "externals/geometry/pmp/algorithms/hole_filling.h"

#include "externals/geometry/pmp/algorithms/fairing.h"
#include "externals/geometry/pmp/algorithms/laplace.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

#include <Eigen/SparseCholesky>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace pmp {

namespace {

constexpr Scalar float_max = std::numeric_limits<Scalar>::max();
constexpr int iterations = 10;
constexpr int max_passes = 10;

// The cost of a triangulation: its worst fold against a neighbour, then
// its summed (squared) area.
struct Weight {
    // One minus the cosine of the fold: 0 is flat, 1 a right angle, 2 folded back. The default of
    // both fields stands for no valid triangulation.
    Scalar angle = float_max;
    Scalar area = float_max;

    Weight() = default;
    Weight(Scalar an, Scalar ar) : angle(an), area(ar) {}

    // The worst fold counts, not the sum: (0.2, 3) + (0.5, 1) is (0.5, 4). Area decides only
    // between equal angles.
    Weight operator+(const Weight &rhs) const { return Weight(std::max(angle, rhs.angle), area + rhs.area); }
    bool operator<(const Weight &rhs) const { return angle < rhs.angle || (angle == rhs.angle && area < rhs.area); }
};

Normal unit_normal(const Point &a, const Point &b) { return normalize(cross(a, b)); }

class HoleFilling {
public:
    explicit HoleFilling(SurfaceMesh &mesh) : mesh_(mesh) {}
    ~HoleFilling();
    HoleFilling(const HoleFilling &) = delete;
    HoleFilling &operator=(const HoleFilling &) = delete;

    void fill_hole(Halfedge h);

private:
    Vertex hole_vertex(int i) const { return mesh_.to_vertex(hole_[size_t(i)]); }
    const Point &hole_point(int i) const { return points_[hole_vertex(i)]; }
    // The apex of the existing face beyond a rim halfedge.
    Vertex beyond(Halfedge rim) const { return mesh_.to_vertex(mesh_.next_halfedge(mesh_.opposite_halfedge(rim))); }
    // Such an edge already has a face on both sides, so a new triangle cannot use it. A rim edge
    // still has a free side and passes.
    bool is_interior_edge(Vertex a, Vertex b) const
    {
        const Halfedge h = mesh_.find_halfedge(a, b);
        return h.is_valid() && !mesh_.is_boundary(mesh_.edge(h));
    }
    Scalar edge_length(Edge e) const { return norm(points_[mesh_.vertex(e, 0)] - points_[mesh_.vertex(e, 1)]); }

    void collect_hole(Halfedge h);
    void triangulate_hole();
    Weight compute_weight(int i, int m, int k) const;
    void refine();
    void split_long_edges(Scalar lmax);
    void collapse_short_edges(Scalar lmin);
    void flip_edges();
    void relaxation();
    void fairing();

    SurfaceMesh &mesh_;
    VertexProperty<Point> points_;
    VertexProperty<bool> vlocked_;
    EdgeProperty<bool> elocked_;
    // The rim in loop order. hole_[i] ends at vertex i, so it is the edge from vertex i - 1 to i,
    // and hole_[0] comes from the last vertex.
    std::vector<Halfedge> hole_;
    // weight_[i][k] is the least cost of filling the sub-polygon i..k, and index_[i][k] the apex m
    // of its triangle on the edge i-k, or -1 if there is none. Only entries with i < k are used.
    std::vector<std::vector<Weight>> weight_;
    std::vector<std::vector<int>> index_;
};

// On every way out the locks go and the hole is forgotten.
HoleFilling::~HoleFilling()
{
    mesh_.remove_vertex_property(vlocked_);
    mesh_.remove_edge_property(elocked_);
    hole_.clear();
}

void HoleFilling::fill_hole(Halfedge h)
{
    if (!h.is_valid() || !mesh_.is_valid_index(h) || mesh_.is_deleted(h))
        throw InvalidInputException("HoleFilling: Invalid halfedge.");
    if (!mesh_.is_boundary(h))
        throw InvalidInputException("fill_hole: Not a boundary halfedge.");
    // A working name already taken would give an invalid handle.
    refuse_taken_name("fill_hole", mesh_.has_vertex_property("HoleFilling:vlocked"), "HoleFilling:vlocked");
    refuse_taken_name("fill_hole", mesh_.has_edge_property("HoleFilling:elocked"), "HoleFilling:elocked");
    // This name is needed only in relaxation, but a clash is refused here, while the mesh is still
    // unchanged.
    refuse_taken_name("fill_hole", mesh_.has_vertex_property("HoleFilling:idx"), "HoleFilling:idx");
    if (mesh_.has_vertex_property("v:selected") && !mesh_.get_vertex_property<bool>("v:selected"))
        throw InvalidInputException("fill_hole: Property v:selected has another type.");

    points_ = mesh_.vertex_property<Point>("v:point", Point(0, 0, 0));
    vlocked_ = mesh_.add_vertex_property<bool>("HoleFilling:vlocked", false);
    elocked_ = mesh_.add_edge_property<bool>("HoleFilling:elocked", false);
    // Vertices and edges made after this take the default false, so the locks also tell the old
    // mesh from the patch.
    for (const Vertex v : mesh_.vertices())
        vlocked_[v] = true;
    for (const Edge e : mesh_.edges())
        elocked_[e] = true;

    collect_hole(h);
    triangulate_hole();
    refine();
    hole_.clear();
}

// Walks the loop once. A rim vertex with two or more outgoing boundary halfedges is touched by
// more than one gap, so the loop is refused.
void HoleFilling::collect_hole(Halfedge h)
{
    Halfedge hi = h;
    do {
        const Vertex v = mesh_.to_vertex(hi);
        if (!mesh_.is_isolated(v)) {
            int boundary = 0;
            for (const Halfedge out : mesh_.halfedges(v))
                boundary += mesh_.is_boundary(out) ? 1 : 0;
            if (boundary >= 2)
                throw InvalidInputException("triangulate_hole: Non-manifold hole.");
        }
        hole_.push_back(hi);
        hi = mesh_.next_halfedge(hi);
    } while (hi != h);
}

void HoleFilling::triangulate_hole()
{
    const int n = int(hole_.size());
    weight_.assign(size_t(n), std::vector<Weight>(size_t(n)));
    index_.assign(size_t(n), std::vector<int>(size_t(n), 0));
    for (int i = 0; i + 1 < n; ++i) {
        weight_[size_t(i)][size_t(i + 1)] = Weight(0, 0);
        index_[size_t(i)][size_t(i + 1)] = -1;
    }

    // Spans grow from short to long, so both sub-polygons of a split are finished before they are
    // read. With n = 4, j = 2 fills (0,2) and (1,3); j = 3 then fills (0,3) by comparing m = 1,
    // which uses diagonal 1-3, with m = 2, which uses 0-2.
    for (int j = 2; j < n; ++j)
        for (int i = 0; i < n - j; ++i) {
            const int k = i + j;
            Weight best;
            int best_m = -1;
            for (int m = i + 1; m < k; ++m) {
                // A sub-polygon without a valid triangulation has no apex
                // to read; its default weight could never win anyway.
                if ((m > i + 1 && index_[size_t(i)][size_t(m)] < 0) || (k > m + 1 && index_[size_t(m)][size_t(k)] < 0))
                    continue;
                const Weight w = compute_weight(i, m, k) + weight_[size_t(i)][size_t(m)] + weight_[size_t(m)][size_t(k)];
                if (w < best) {
                    best = w;
                    best_m = m;
                }
            }
            weight_[size_t(i)][size_t(k)] = best;
            index_[size_t(i)][size_t(k)] = best_m;
        }

    // Every triangle is known before the first is added: a sub-polygon
    // without a triangulation refuses the whole hole.
    std::vector<std::pair<int, int>> todo{{0, n - 1}};
    std::vector<int> triangles;
    // Unfolds the stored apexes from the whole polygon down. With n = 4 and apex 2 for (0,3), it
    // records (0,2,3), skips the rim edge (2,3), and then records (0,1,2) from (0,2).
    while (!todo.empty()) {
        const auto [i, k] = todo.back();
        todo.pop_back();
        if (k - i < 2)
            continue;
        const int m = index_[size_t(i)][size_t(k)];
        if (m < 0)
            throw InvalidInputException("fill_hole: No valid triangulation.");
        triangles.insert(triangles.end(), {i, m, k});
        todo.emplace_back(i, m);
        todo.emplace_back(m, k);
    }
    for (size_t t = 0; t < triangles.size(); t += 3)
        mesh_.add_triangle(hole_vertex(triangles[t]), hole_vertex(triangles[t + 1]), hole_vertex(triangles[t + 2]));

    weight_.clear();
    index_.clear();
}

// Cost of the triangle i, m, k alone: its worst fold against the neighbours across i-m and m-k,
// and its squared cross product. It reads index_ for shorter spans, which must already be filled.
Weight HoleFilling::compute_weight(int i, int m, int k) const
{
    const int n = int(hole_.size());
    const Vertex vi = hole_vertex(i), vm = hole_vertex(m), vk = hole_vertex(k);
    if (is_interior_edge(vi, vm) || is_interior_edge(vm, vk) || is_interior_edge(vk, vi))
        return Weight();

    const Point &pi = points_[vi], &pm = points_[vm], &pk = points_[vk];
    const Normal nn = cross(pm - pi, pk - pi);
    const Scalar area = dot(nn, nn);
    const Normal n0 = normalize(nn);

    // If i and m are adjacent on the rim, the neighbour is the existing face there; otherwise it
    // is the triangle already chosen on the edge i-m.
    const Vertex w1 = m == i + 1 ? beyond(hole_[size_t(i + 1)]) : hole_vertex(index_[size_t(i)][size_t(m)]);
    // Rounding can push the dot product just above 1. Holding a1 at zero or more keeps the larger
    // of the two from going negative.
    const Scalar a1 = std::max(0.0f, 1.0f - dot(unit_normal(points_[w1] - pi, pm - pi), n0));
    const Vertex w2 = k == m + 1 ? beyond(hole_[size_t(k)]) : hole_vertex(index_[size_t(m)][size_t(k)]);
    const Scalar a2 = 1.0f - dot(unit_normal(points_[w2] - pm, pk - pm), n0);
    Scalar angle = std::max(a1, a2);

    // The last triangle also closes the rim edge from v_{n-1} to v_0.
    if (i == 0 && k == n - 1) {
        const Vertex w3 = beyond(hole_[0]);
        angle = std::max(angle, 1.0f - dot(unit_normal(points_[w3] - pk, pi - pk), n0));
    }
    return Weight(angle, area);
}

// Takes the mean rim edge length as the target, read from hole_ before the loop starts changing
// the mesh. A mean of 2 splits edges above 3 and collapses those below 1.4; halves of a split edge
// are longer than 1.5, so a split alone does not call for a collapse.
void HoleFilling::refine()
{
    const int n = int(hole_.size());
    Scalar l = 0;
    for (int x = 1; x <= n; ++x)
        l += norm(hole_point(x - 1) - hole_point(x % n));
    l /= Scalar(n);
    const Scalar lmin = Scalar(double(l) * 0.7);
    const Scalar lmax = l * 1.5f;

    for (int i = 0; i < iterations; ++i) {
        split_long_edges(lmax);
        collapse_short_edges(lmin);
        // Collapses leave deleted elements behind. They must go before relaxation numbers its
        // rows, and the final fairing refuses a mesh with deleted vertices.
        mesh_.garbage_collection();
        flip_edges();
        relaxation();
    }
    fairing();
}

void HoleFilling::split_long_edges(Scalar lmax)
{
    edge_passes(mesh_, max_passes, [&](Edge e) {
        if (elocked_[e] || !(edge_length(e) > lmax))
            return false;
        const Point mid = (points_[mesh_.vertex(e, 0)] + points_[mesh_.vertex(e, 1)]) * 0.5f;
        mesh_.split(e, mesh_.add_vertex(mid));
        return true;
    });
}

// The collapse removes the vertex the halfedge starts from, so h is chosen to start at an unlocked
// one. An edge between two locked vertices stays, however short.
void HoleFilling::collapse_short_edges(Scalar lmin)
{
    edge_passes(mesh_, max_passes, [&](Edge e) {
        if (elocked_[e] || !(edge_length(e) < lmin))
            return false;
        const Halfedge h0 = mesh_.halfedge(e, 0), h1 = mesh_.halfedge(e, 1);
        Halfedge h;
        if (!vlocked_[mesh_.to_vertex(h0)])
            h = h1;
        else if (!vlocked_[mesh_.to_vertex(h1)])
            h = h0;
        else
            return false;
        if (!mesh_.is_collapse_ok(h))
            return false;
        mesh_.collapse(h);
        return true;
    });
}

// Moves valences towards 6 inside and 4 on a boundary. A flip takes one edge from each end and
// gives one to each opposite apex: ends of valence 7 and apexes of 5 score 4 before and 0 after.
// Requiring a strict gain keeps an edge from flipping back and forth.
void HoleFilling::flip_edges()
{
    auto deviation = [&](Vertex v) {
        const int target = (mesh_.is_boundary(v) || mesh_.is_isolated(v)) ? 4 : 6;
        return int(mesh_.valence(v)) - target;
    };
    edge_passes(mesh_, max_passes, [&](Edge e) {
        if (elocked_[e])
            return false;
        const Halfedge h0 = mesh_.halfedge(e, 0), h1 = mesh_.halfedge(e, 1);
        const int s0 = deviation(mesh_.to_vertex(h0)), s1 = deviation(mesh_.to_vertex(h1));
        const int o0 = deviation(mesh_.to_vertex(mesh_.next_halfedge(h0)));
        const int o1 = deviation(mesh_.to_vertex(mesh_.next_halfedge(h1)));
        const int before = s0 * s0 + s1 * s1 + o0 * o0 + o1 * o1;
        const int after = (s0 - 1) * (s0 - 1) + (s1 - 1) * (s1 - 1) + (o0 + 1) * (o0 + 1) + (o1 + 1) * (o1 + 1);
        if (!(after < before && mesh_.is_flip_ok(e)))
            return false;
        mesh_.flip(e);
        return true;
    });
}

// Each new vertex goes to the mean of its neighbours: a membrane over the
// locked rim. Rows are vertex indices, so garbage is collected before.
void HoleFilling::relaxation()
{
    auto idx = mesh_.add_vertex_property<int>("HoleFilling:idx", -1);
    int rows = 0;
    for (const Vertex v : mesh_.vertices())
        if (!vlocked_[v])
            idx[v] = rows++;
    if (rows == 0) {
        mesh_.remove_vertex_property(idx);
        return;
    }

    std::vector<Eigen::Triplet<double>> triplets;
    DenseMatrix B = DenseMatrix::Zero(rows, 3);
    for (const Vertex v : mesh_.vertices()) {
        if (vlocked_[v])
            continue;
        const int r = idx[v];
        Point b(0, 0, 0);
        int count = 0;
        // Locked neighbours are known and go to the right side, free ones become -1 in the matrix.
        // A vertex with six neighbours, four of them locked, gets 6 on the diagonal, two entries
        // of -1 and the sum of the four positions in B.
        for (const Halfedge h : mesh_.halfedges(v)) {
            const Vertex w = mesh_.to_vertex(h);
            if (vlocked_[w])
                b += points_[w];
            else
                triplets.emplace_back(r, idx[w], -1.0);
            ++count;
        }
        triplets.emplace_back(r, r, double(count));
        for (int c = 0; c < 3; ++c)
            B(r, c) = b[c];
    }
    SparseMatrix A(rows, rows);
    A.setFromTriplets(triplets.begin(), triplets.end());

    // Reading the lower half is enough: an edge between two free vertices enters -1 in both of
    // their rows, so the matrix is symmetric.
    Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::AMDOrdering<int>> solver;
    solver.compute(A);
    if (solver.info() != Eigen::Success) {
        // The name must be free again on each exit, because every round of refine adds the
        // property anew.
        mesh_.remove_vertex_property(idx);
        throw SolverException("relaxation: Failed to solve linear system.");
    }
    const DenseMatrix X = solver.solve(B);
    for (const Vertex v : mesh_.vertices())
        if (!vlocked_[v])
            points_[v] = Point(Scalar(X(idx[v], 0)), Scalar(X(idx[v], 1)), Scalar(X(idx[v], 2)));
    mesh_.remove_vertex_property(idx);
}

// Least curvature over the new vertices; a caller's selection is overwritten.
void HoleFilling::fairing()
{
    bool any = false;
    for (const Vertex v : mesh_.vertices())
        any = any || !vlocked_[v];
    // Without new vertices the selection would be empty, and fair takes an empty selection as none
    // at all: it would then move the old mesh too.
    if (!any)
        return;
    auto selected = mesh_.vertex_property<bool>("v:selected", false);
    for (const Vertex v : mesh_.vertices())
        selected[v] = !vlocked_[v];
    minimize_curvature(mesh_);
    mesh_.remove_vertex_property(selected);
}

} // namespace

// Refusals while collecting or triangulating come before any triangle is added. An exception from
// the later refinement leaves the patch in the mesh, though the locks are still removed.
void fill_hole(SurfaceMesh &mesh, Halfedge h)
{
    HoleFilling filler(mesh);
    filler.fill_hole(h);
}

} // namespace pmp
