/*
 * Cuts polygons into triangles of least total squared area by dynamic programming over the
 * corners. For each face, the corners are gathered, cost tables are filled for ever longer spans,
 * and the chosen splits are followed from the whole polygon downwards, adding diagonals. The face
 * is not edited until its tables are complete, so the edge lookups behind the weights see the mesh
 * as it was before the first cut.
 */
#include "externals/geometry/pmp/algorithms/triangulation.h"

#include <limits>
#include <utility>
#include <vector>

namespace pmp {

namespace {

constexpr Scalar no_weight = std::numeric_limits<Scalar>::max();

// One per call, reused for every face: the tables keep their outer
// capacity between faces.
class Triangulation {
public:
    explicit Triangulation(SurfaceMesh &mesh)
        : mesh_(mesh), points_(mesh.vertex_property<Point>("v:point", Point(0, 0, 0))),
          tex_(mesh.get_halfedge_property<TexCoord>("h:tex"))
    {
    }

    void triangulate(Face f);

private:
    Scalar triangle_weight(int i, int m, int k) const;
    void insert_edge(int i, int j);

    SurfaceMesh &mesh_;
    VertexProperty<Point> points_;
    HalfedgeProperty<TexCoord> tex_;
    // halfedges_[i] ends at vertices_[i], in order around the face.
    std::vector<Halfedge> halfedges_;
    std::vector<Vertex> vertices_;
    // weight_[i][k] is the least cost of cutting corners i to k; index_[i][k] is the corner m
    // whose triangle (i, m, k) achieves it.
    std::vector<std::vector<Scalar>> weight_;
    std::vector<std::vector<int>> index_;
};

// Four times the squared area; a triangle whose three edges all exist
// would duplicate them, so it is never chosen.
Scalar Triangulation::triangle_weight(int i, int m, int k) const
{
    const Vertex a = vertices_[i], b = vertices_[m], q = vertices_[k];
    if (mesh_.find_halfedge(a, b).is_valid() && mesh_.find_halfedge(b, q).is_valid() && mesh_.find_halfedge(q, a).is_valid())
        return no_weight;
    // Legs of 1 and 2 at a right angle give a cross product of length 2, so 4 for an area of 1.
    return sqrnorm(cross(Point(points_[b] - points_[a]), Point(points_[q] - points_[a])));
}

void Triangulation::triangulate(Face f)
{
    halfedges_.clear();
    vertices_.clear();
    for (const Halfedge h : mesh_.halfedges(f)) {
        const Vertex v = mesh_.to_vertex(h);
        if (mesh_.halfedge(v).is_valid()) {
            // An ordinary boundary vertex counts one; the throw comes before this face is cut.
            int boundary = 0;
            for (const Halfedge g : mesh_.halfedges(v))
                boundary += mesh_.is_boundary(g) ? 1 : 0;
            if (boundary >= 2)
                throw InvalidInputException("triangulate: Non-manifold polygon");
        }
        halfedges_.push_back(h);
        vertices_.push_back(v);
    }
    const int n = int(halfedges_.size());
    if (n <= 3)
        return;

    weight_.assign(n, std::vector<Scalar>(n, no_weight));
    index_.assign(n, std::vector<int>(n, 0));
    // Neighbouring corners already share an edge, so they cost nothing and have no split.
    for (int i = 0; i < n - 1; ++i) {
        weight_[i][i + 1] = 0;
        index_[i][i + 1] = -1;
    }
    // Shorter spans come first because longer ones read them: a pentagon fills (0,2), (1,3),
    // (2,4), then (0,3), (1,4), then (0,4).
    for (int j = 2; j < n; ++j)
        for (int i = 0; i < n - j; ++i) {
            const int k = i + j;
            Scalar best = no_weight;
            int split = -1;
            for (int m = i + 1; m < k; ++m) {
                // A sum containing no_weight is never below it, so an impossible part rules out
                // the split. Ties keep the lower m.
                const Scalar w = weight_[i][m] + triangle_weight(i, m, k) + weight_[m][k];
                if (w < best) {
                    best = w;
                    split = m;
                }
            }
            weight_[i][k] = best;
            index_[i][k] = split;
        }

    std::vector<std::pair<int, int>> todo;
    todo.reserve(n);
    todo.emplace_back(0, n - 1);
    while (!todo.empty()) {
        const auto [s, e] = todo.back();
        todo.pop_back();
        if (e - s <= 1)
            continue;
        const int m = index_[s][e];
        // No split weighed less than the largest float (each would duplicate
        // existing edges, or the areas overflowed): leave this part uncut
        // rather than insert a diagonal to nowhere.
        if (m < 0)
            continue;
        // A pentagon split at 2 gains diagonals 0-2 and 2-4; between neighbours the edge exists
        // and nothing is added.
        insert_edge(s, m);
        insert_edge(m, e);
        todo.emplace_back(s, m);
        todo.emplace_back(m, e);
    }

    for (auto &row : weight_)
        std::vector<Scalar>().swap(row);
    for (auto &row : index_)
        std::vector<int>().swap(row);
    weight_.clear();
    index_.clear();
    halfedges_.clear();
    vertices_.clear();
}

void Triangulation::insert_edge(int i, int j)
{
    const Halfedge h0 = halfedges_[i], h1 = halfedges_[j];
    const Vertex va = vertices_[i], vb = vertices_[j];
    if (mesh_.find_halfedge(va, vb).is_valid())
        return;
    // Earlier cuts may have put the two stored halfedges in different faces, so each one's loop is
    // searched for the other's end vertex.
    for (const auto &[from, target] : {std::pair{h0, vb}, std::pair{h1, va}}) {
        for (Halfedge h = mesh_.next_halfedge(from); h != from; h = mesh_.next_halfedge(h)) {
            if (mesh_.to_vertex(h) != target)
                continue;
            const Halfedge g = mesh_.insert_edge(from, h);
            if (tex_) {
                tex_[g] = tex_[h];
                tex_[mesh_.opposite_halfedge(g)] = tex_[from];
            }
            return;
        }
    }
}

} // namespace

void triangulate(SurfaceMesh &mesh)
{
    Triangulation t(mesh);
    for (const Face f : mesh.faces())
        t.triangulate(f);
}

void triangulate(SurfaceMesh &mesh, Face f)
{
    Triangulation t(mesh);
    t.triangulate(f);
}

} // namespace pmp
