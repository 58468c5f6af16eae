// The half-edge mesh's construction and compaction against plain loops doing
// the same stores, timed in the same run (the ratio counters are the figures
// that matter; wall times drift): a 256 x 256 grid of triangles through
// add_triangle against filling the same standard properties and links
// directly (bound 3), and garbage_collection after deleting every second face
// against one pass over arrays of the same types swapping the same pairs
// (bound 2).

#include "bench_timing.h"
#include "externals/geometry/pmp/surface_mesh.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

using namespace pmp;
using bench_timing::seconds;

// Squares along each side: 257 * 257 = 66,049 vertices and 2 * 256 * 256 = 131,072 triangles.
constexpr int cells = 256;

// Row by row with x running fastest. add_grid computes vertex indices from this order, so the two
// must change together.
std::vector<Point> grid_points()
{
    std::vector<Point> points;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            points.emplace_back(float(x), float(y), 0.0f);
    return points;
}

// Expects an empty mesh, since the indices below take the first point added to be vertex 0.
void add_grid(SurfaceMesh &m, const std::vector<Point> &points)
{
    for (const auto &p : points)
        m.add_vertex(p);
    // A row holds cells + 1 points, so (2, 1) is vertex 1 * 257 + 2 = 259.
    const auto at = [](int x, int y) { return Vertex(IndexType(y * (cells + 1) + x)); };
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // Both triangles turn the same way, so they run along their shared diagonal in
            // opposite directions, as a half-edge mesh requires. The first square gives 0, 1, 258
            // and 0, 258, 257.
            m.add_triangle(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            m.add_triangle(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
}

// The links add_triangle made, read back once, stored again without any
// search: the cost of the arrays alone.
struct Links {
    // In all three lists the position is the element's index, which holds because the mesh read
    // has nothing deleted.
    std::vector<Halfedge> vertex_halfedge;
    std::vector<SurfaceMesh::HalfedgeConnectivity> halfedge;
    std::vector<Halfedge> face_halfedge;

    explicit Links(const SurfaceMesh &m)
    {
        for (auto v : m.vertices())
            vertex_halfedge.push_back(m.halfedge(v));
        for (auto h : m.halfedges())
            halfedge.push_back({m.face(h), m.to_vertex(h), m.next_halfedge(h), m.prev_halfedge(h)});
        for (auto f : m.faces())
            face_halfedge.push_back(m.halfedge(f));
    }

    // Creates all elements before linking them, so every index stored below already exists. The
    // mesh must start empty for the indices to agree.
    void fill(SurfaceMesh &m, const std::vector<Point> &points) const
    {
        for (const auto &p : points)
            m.add_vertex(p);
        // Halfedges 2e and 2e + 1 are the two directions of edge e. Each stores the vertex it
        // points to, so the edge's start is found in the odd one and its end in the even one.
        for (size_t e = 0; e < halfedge.size() / 2; ++e)
            m.new_edge(halfedge[2 * e + 1].vertex_, halfedge[2 * e].vertex_);
        for (size_t f = 0; f < face_halfedge.size(); ++f)
            m.new_face();
        for (size_t i = 0; i < vertex_halfedge.size(); ++i)
            m.set_halfedge(Vertex(IndexType(i)), vertex_halfedge[i]);
        for (size_t i = 0; i < halfedge.size(); ++i) {
            const Halfedge h{IndexType(i)};
            m.set_face(h, halfedge[i].face_);
            // The recorded prev_halfedge_ is not replayed: pmp's setter also writes the back link
            // of the halfedge that follows.
            m.set_next_halfedge(h, halfedge[i].next_halfedge_);
        }
        for (size_t i = 0; i < face_halfedge.size(); ++i)
            m.set_halfedge(Face(IndexType(i)), face_halfedge[i]);
    }
};

void BM_add_triangle_grid(benchmark::State &state)
{
    const auto points = grid_points();
    SurfaceMesh reference;
    add_grid(reference, points);
    const Links links(reference);
    double through_add = 0, direct = 0;
    for (auto _ : state) {
        // Fresh meshes each round make both sides pay for growing their arrays. Making and
        // destroying them falls outside the two timers, though not outside the library's own wall
        // time.
        SurfaceMesh a, b;
        through_add += seconds([&] { add_grid(a, points); });
        direct += seconds([&] { links.fill(b, points); });
        benchmark::DoNotOptimize(a.n_faces() + b.n_faces());
    }
    const double faces = double(state.iterations()) * reference.n_faces();
    state.counters["ratio"] = through_add / direct;
    state.counters["add_ns_per_face"] = through_add / faces * 1e9;
    state.counters["direct_ns_per_face"] = direct / faces * 1e9;
}
BENCHMARK(BM_add_triangle_grid)->Unit(benchmark::kMillisecond)->Iterations(10);

// The pairs the two-ended scan swaps over one kind's deleted flags.
std::vector<std::pair<size_t, size_t>> swap_pairs(std::vector<bool> deleted)
{
    std::vector<std::pair<size_t, size_t>> pairs;
    // Without this, size() - 1 would wrap round for an empty list.
    if (deleted.empty())
        return pairs;
    size_t i0 = 0, i1 = deleted.size() - 1;
    for (;;) {
        // i0 stops at the first deleted slot from the front and i1 at the last kept one from the
        // back. Flags 0 1 0 1 0 give the single pair (1, 4), after which both indices meet at 3.
        // If all slots are kept, or all deleted, they meet without a pair.
        while (!deleted[i0] && i0 < i1)
            ++i0;
        while (deleted[i1] && i0 < i1)
            --i1;
        if (i0 >= i1)
            break;
        pairs.emplace_back(i0, i1);
        // Records the swap in the flags so that both scans move past these slots. The list is a
        // by-value copy, so the caller's flags are unchanged.
        deleted[i0] = false;
        deleted[i1] = true;
    }
    return pairs;
}

// Arrays of the mesh's types and sizes, the collection's maps included.
struct Arrays {
    // One swap on a container exchanges the entries in each of its arrays, so the properties added
    // below decide what the baseline costs.
    PropertyContainer vertices, halfedges, edges, faces;

    explicit Arrays(const SurfaceMesh &m)
    {
        vertices.add<Point>("v:point");
        vertices.add<SurfaceMesh::VertexConnectivity>("v:connectivity");
        vertices.add<bool>("v:deleted");
        vertices.add<Vertex>("v:map");
        halfedges.add<SurfaceMesh::HalfedgeConnectivity>("h:connectivity");
        halfedges.add<Halfedge>("h:map");
        edges.add<bool>("e:deleted");
        faces.add<SurfaceMesh::FaceConnectivity>("f:connectivity");
        faces.add<bool>("f:deleted");
        faces.add<Face>("f:map");
        // The _size() counts include deleted elements, unlike n_vertices() and its like. The swap
        // pairs index those slots too.
        vertices.resize(m.vertices_size());
        halfedges.resize(m.halfedges_size());
        edges.resize(m.edges_size());
        faces.resize(m.faces_size());
    }
};

void BM_garbage_collection_every_second_face(benchmark::State &state)
{
    SurfaceMesh deleted;
    add_grid(deleted, grid_points());
    // add_grid adds two triangles per square, so the odd indices are the second triangle of each,
    // 65,536 faces in all. Deleting only marks elements, so indices stay put until
    // garbage_collection.
    for (auto f : deleted.faces())
        if (f.idx() % 2)
            deleted.delete_face(f);
    std::vector<bool> vflags, eflags, fflags;
    for (size_t i = 0; i < deleted.vertices_size(); ++i)
        vflags.push_back(deleted.is_deleted(Vertex(IndexType(i))));
    for (size_t i = 0; i < deleted.edges_size(); ++i)
        eflags.push_back(deleted.is_deleted(Edge(IndexType(i))));
    for (size_t i = 0; i < deleted.faces_size(); ++i)
        fflags.push_back(deleted.is_deleted(Face(IndexType(i))));
    // Worked out before timing, so the baseline pays for the swaps but not for the search that
    // finds them.
    const auto vpairs = swap_pairs(vflags), epairs = swap_pairs(eflags), fpairs = swap_pairs(fflags);

    double collect = 0, swaps = 0;
    for (auto _ : state) {
        // Collection uses up the deleted elements, so each round needs a new copy that still has
        // them.
        SurfaceMesh m(deleted);
        Arrays arrays(deleted);
        collect += seconds([&] { m.garbage_collection(); });
        swaps += seconds([&] {
            for (const auto &[a, b] : vpairs)
                arrays.vertices.swap(a, b);
            // An edge's two halfedges must move with it: swapping edges 3 and 10 also swaps
            // halfedges 6 with 20 and 7 with 21.
            for (const auto &[a, b] : epairs) {
                arrays.edges.swap(a, b);
                arrays.halfedges.swap(2 * a, 2 * b);
                arrays.halfedges.swap(2 * a + 1, 2 * b + 1);
            }
            for (const auto &[a, b] : fpairs)
                arrays.faces.swap(a, b);
        });
        benchmark::DoNotOptimize(m.n_faces());
    }
    state.counters["ratio"] = collect / swaps;
    state.counters["collect_ms"] = collect / double(state.iterations()) * 1e3;
    state.counters["swap_ms"] = swaps / double(state.iterations()) * 1e3;
    state.counters["pairs"] = double(vpairs.size() + epairs.size() + fpairs.size());
}
BENCHMARK(BM_garbage_collection_every_second_face)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
