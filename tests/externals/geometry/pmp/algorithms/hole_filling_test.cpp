/*
 * Cuts holes into grids and a sphere, fills them and checks the patch: its size, its shape and
 * that the rest of the mesh is left alone. A typical test calls cut, which renumbers the mesh,
 * then looks for a boundary halfedge of the hole and passes it to fill_hole. Counts of boundary
 * halfedges and the Euler characteristic show whether the hole is really closed. Lists of property
 * names taken before and after show which working properties were removed.
 */
#include "externals/geometry/pmp/algorithms/hole_filling.h"

#include "../mesh_fixtures.h"
#include "algorithm_fixtures.h"
#include "externals/geometry/pmp/algorithms/normals.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace mesh_fixtures;
using algorithm_fixtures::all_property_names;
using algorithm_fixtures::grid;
using pmp::Edge;

// Removes every face whose centroid passes the test, then collects garbage.
template <typename Test> void cut(SurfaceMesh &m, Test test)
{
    // The faces are collected first and deleted in a second loop, so the mesh does not change
    // while it is being walked.
    std::vector<Face> doomed;
    for (const Face f : m.faces()) {
        Point c(0, 0, 0);
        for (const Vertex v : m.vertices(f))
            c += m.position(v);
        if (test(c / 3.0f))
            doomed.push_back(f);
    }
    for (const Face f : doomed)
        m.delete_face(f);
    // Renumbers what is left, so handles taken before the cut are no longer valid. Callers look up
    // the halfedge afterwards.
    m.garbage_collection();
}

// A boundary halfedge of the hole, i.e. not on the grid's outer square.
Halfedge hole_halfedge(const SurfaceMesh &m, float outer)
{
    for (const Halfedge h : m.halfedges()) {
        if (!m.is_boundary(h))
            continue;
        const Point a = m.position(m.from_vertex(h)), b = m.position(m.to_vertex(h));
        auto on_outer = [&](const Point &p) { return p[0] == 0 || p[1] == 0 || p[0] == outer || p[1] == outer; };
        // Skips a halfedge if both its ends lie on the outer square. One end on it is still
        // accepted. Without a hole the loop finds nothing and an invalid handle is returned.
        if (!(on_outer(a) && on_outer(b)))
            return h;
    }
    return Halfedge();
}

// Each open edge has one boundary halfedge, so this is the total length, in edges, of all the
// borders: 0 for a closed surface.
size_t boundary_halfedges(const SurfaceMesh &m)
{
    size_t n = 0;
    for (const Halfedge h : m.halfedges())
        n += m.is_boundary(h) ? 1 : 0;
    return n;
}

// The seven-vertex torus, every pair of vertices joined by an edge.
SurfaceMesh seven_vertex_torus()
{
    SurfaceMesh m;
    std::vector<Vertex> v;
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * M_PI * i / 7;
        v.push_back(m.add_vertex(Point(float(std::cos(a)), float(std::sin(a)), float(std::sin(3 * a)))));
    }
    for (int i = 0; i < 7; ++i) {
        // For i = 0 the two triangles are (0, 1, 3) and (0, 3, 2). Their edges join indices that
        // differ by 1, 2 or 3 modulo 7, which covers each pair. It makes 14 triangles on 21 edges.
        m.add_triangle(v[i], v[(i + 1) % 7], v[(i + 3) % 7]);
        m.add_triangle(v[i], v[(i + 3) % 7], v[(i + 2) % 7]);
    }
    return m;
}

TEST(FillHole, TriangularHoleGetsOneFaceAndSquareHoleTwo)
{
    struct Case {
        const char *what;
        float x0, x1, y0, y1; // the cut square of centroids
        size_t new_faces;
    };
    // One triangle of square (2,2), or both triangles of square (2,2).
    for (const Case c : {Case{"triangle", 2.5f, 3.0f, 2.0f, 2.5f, 1}, Case{"square", 2.0f, 3.0f, 2.0f, 3.0f, 2}}) {
        SurfaceMesh m = grid(5, true, false);
        // The centroids in square (2,2) are (2.67, 2.33) and (2.33, 2.67). The narrow window of
        // the first case takes in the former alone, the full square both.
        cut(m, [&](const Point &p) { return p[0] > c.x0 && p[0] < c.x1 && p[1] > c.y0 && p[1] < c.y1; });
        const size_t vertices = m.n_vertices(), faces = m.n_faces();
        const auto names = all_property_names(m);
        pmp::fill_hole(m, hole_halfedge(m, 5));
        expect_consistent(m);
        EXPECT_EQ(m.n_vertices(), vertices) << c.what;
        // A hole with k edges closes with k - 2 triangles when no vertex is added: 1 for three
        // edges, 2 for four.
        EXPECT_EQ(m.n_faces(), faces + c.new_faces) << c.what;
        EXPECT_EQ(boundary_halfedges(m), 20u) << c.what; // the outer square only
        EXPECT_EQ(all_property_names(m), names) << c.what;
    }
}

TEST(FillHole, LargeFlatHoleIsFilledInItsPlane)
{
    SurfaceMesh m = grid(12, true, false);
    cut(m, [](const Point &p) { return pmp::norm(p - Point(6, 6, 0)) < 3.5f; });
    // Copied before the selection is added. The names taken from this copy therefore lack
    // v:selected, and the comparison after the call demands that the property is gone.
    const SurfaceMesh input = m;
    auto selected = m.add_vertex_property<bool>("v:selected", false);
    selected[Vertex(0)] = true;
    const auto names = all_property_names(input);

    pmp::fill_hole(m, hole_halfedge(m, 12));
    expect_consistent(m);
    EXPECT_FALSE(m.has_garbage());
    EXPECT_EQ(boundary_halfedges(m), 48u);
    // A disc has 1, while the grid with its hole had 0.
    EXPECT_EQ(euler_characteristic(m), 1);
    EXPECT_EQ(all_property_names(m), names); // the caller's selection too
    EXPECT_GT(m.n_vertices(), input.n_vertices());
    // The existing vertices keep their indices and positions.
    for (const Vertex v : input.vertices())
        EXPECT_EQ(m.position(v), input.position(v)) << v.idx();
    // New vertices are appended behind the old ones, so the indices from the old size upwards are
    // exactly those of the patch.
    for (size_t i = input.vertices_size(); i < m.vertices_size(); ++i) {
        const Point p = m.position(Vertex(pmp::IndexType(i)));
        EXPECT_NEAR(p[2], 0.0f, 1e-5f) << i;
        EXPECT_LT(pmp::norm(p - Point(6, 6, 0)), 3.5f) << i;
    }
    // The patch's edges are refined towards the rim's unit length.
    for (const Edge e : m.edges()) {
        // The bounds also admit the grid's own edges, 1 and about 1.41, so the loop can run over
        // the whole mesh.
        const float l = pmp::norm(m.position(m.vertex(e, 0)) - m.position(m.vertex(e, 1)));
        EXPECT_GT(l, 0.3f) << e.idx();
        EXPECT_LT(l, 2.0f) << e.idx();
    }
}

TEST(FillHole, CurvedHoleBlendsIntoTheSphere)
{
    SurfaceMesh m = algorithm_fixtures::uv_sphere(20, 20);
    cut(m, [](const Point &p) { return p[2] > 0.8f; });
    const auto names = all_property_names(m);
    Halfedge h;
    // The sphere has one hole and no other border, so any boundary halfedge will do; the loop
    // keeps the last.
    for (const Halfedge b : m.halfedges())
        if (m.is_boundary(b))
            h = b;
    pmp::fill_hole(m, h);
    expect_consistent(m);
    EXPECT_EQ(boundary_halfedges(m), 0u);
    EXPECT_EQ(euler_characteristic(m), 2);
    EXPECT_EQ(all_property_names(m), names);
    // Least curvature bulges the cap outwards, towards the sphere.
    float top = 0;
    for (const Vertex v : m.vertices())
        top = std::max(top, m.position(v)[2]);
    // The rim lies near z = 0.8 and a flat lid would stay there. 0.85 asks for a real bulge, and
    // 1.05 allows a slight overshoot of the sphere's top at 1.
    EXPECT_GT(top, 0.85f);
    EXPECT_LT(top, 1.05f);
}

TEST(FillHole, RefusesBadInputAndLeavesNoWorkingProperty)
{
    struct Case {
        const char *message;
        SurfaceMesh mesh;
        Halfedge h;
    };
    // Each case owns its mesh and the handle that goes with it, so a handle is never used on a
    // mesh it was not taken from.
    std::vector<Case> cases;
    cases.push_back({"HoleFilling: Invalid halfedge.", grid(3, true, false), Halfedge()});
    // This handle is valid in itself but far beyond the halfedges of a 3 x 3 grid, so the range
    // has to be checked as well.
    cases.push_back({"HoleFilling: Invalid halfedge.", grid(3, true, false), Halfedge(10000)});
    {
        SurfaceMesh m = grid(3, true, false);
        Halfedge inner;
        for (const Halfedge h : m.halfedges())
            if (!m.is_boundary(h))
                inner = h;
        cases.push_back({"fill_hole: Not a boundary halfedge.", m, inner});
    }
    {
        // Squares (1,1) and (2,2) touch at the vertex (2,2).
        SurfaceMesh m = grid(4, true, false);
        // Removes two squares that share just a corner. The vertex (2, 2) then has two separate
        // gaps, and a walk round the hole cannot treat it as an ordinary rim vertex.
        cut(m, [](const Point &p) { return (p[0] > 1 && p[0] < 2 && p[1] > 1 && p[1] < 2) || (p[0] > 2 && p[0] < 3 && p[1] > 2 && p[1] < 3); });
        cases.push_back({"triangulate_hole: Non-manifold hole.", m, hole_halfedge(m, 4)});
    }
    {
        SurfaceMesh m = grid(4, true, false);
        m.add_vertex_property<bool>("HoleFilling:vlocked", false);
        cases.push_back({"fill_hole: Property HoleFilling:vlocked already exists.", m, Halfedge(1)});
    }
    {
        SurfaceMesh m = grid(4, true, false);
        // A bool property of this name is accepted, as the flat hole test shows; float is the
        // wrong type.
        m.add_vertex_property<float>("v:selected", 0);
        cases.push_back({"fill_hole: Property v:selected has another type.", m, Halfedge(1)});
    }
    {
        // Around a removed vertex of this torus every diagonal is already
        // an edge with faces on both sides: the hole has no triangulation.
        SurfaceMesh m = seven_vertex_torus();
        // Takes the six triangles around the vertex with it. Eight faces and a rim of six vertices
        // remain, and those six are still joined pairwise.
        m.delete_vertex(Vertex(0));
        m.garbage_collection();
        Halfedge h;
        for (const Halfedge b : m.halfedges())
            if (m.is_boundary(b))
                h = b;
        cases.push_back({"fill_hole: No valid triangulation.", m, h});
    }
    for (auto &c : cases) {
        // Taken after the case has been set up, so a property that the case itself added must
        // survive the refusal.
        const auto names = all_property_names(c.mesh);
        const size_t faces = c.mesh.n_faces();
        try {
            pmp::fill_hole(c.mesh, c.h);
            ADD_FAILURE() << c.message;
        } catch (const pmp::InvalidInputException &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(all_property_names(c.mesh), names) << c.message;
        EXPECT_EQ(c.mesh.n_faces(), faces) << c.message;
    }
}

TEST(FillHole, CancelledFairingKeepsThePatchButNoLocks)
{
    SurfaceMesh m = grid(12, true, false);
    cut(m, [](const Point &p) { return pmp::norm(p - Point(6, 6, 0)) < 3.5f; });
    const size_t faces = m.n_faces();
    m.cancel_requested = true;
    // The flag is raised before the call, yet the hole is already triangulated when it takes
    // effect. Callers that catch the exception hold a mesh with more faces than before.
    EXPECT_THROW(pmp::fill_hole(m, hole_halfedge(m, 12)), pmp::MeshOperationInterrupted);
    EXPECT_GT(m.n_faces(), faces);
    EXPECT_FALSE(m.has_vertex_property("HoleFilling:vlocked"));
    EXPECT_FALSE(m.has_edge_property("HoleFilling:elocked"));
    EXPECT_FALSE(m.has_vertex_property("HoleFilling:idx"));
    // Unlike after a finished run, v:selected stays on the mesh here, while the lock and index
    // properties are removed.
    EXPECT_TRUE(m.has_vertex_property("v:selected"));
    expect_consistent(m);
}

} // namespace
