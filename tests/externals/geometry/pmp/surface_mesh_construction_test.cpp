// Building faces and the topology queries.
#include "mesh_fixtures.h"

namespace {

using namespace mesh_fixtures;
using pmp::Edge;

// Walks next links from the start until they return to it, and lists what it passes. The limit of
// 100 ends the walk if broken links lead into a cycle that misses the start; the caller's
// comparison then fails instead of the test hanging.
std::vector<Halfedge> loop_from(const SurfaceMesh &m, Halfedge start)
{
    std::vector<Halfedge> loop;
    Halfedge h = start;
    do {
        loop.push_back(h);
        h = m.next_halfedge(h);
    } while (h != start && loop.size() < 100);
    return loop;
}

TEST(AddFace, OneTriangleLinksItsFaceAndBoundaryLoops)
{
    SurfaceMesh m = one_triangle();
    EXPECT_EQ(m.n_vertices(), 3u);
    EXPECT_EQ(m.n_edges(), 3u);
    EXPECT_EQ(m.halfedges_size(), 6u);
    EXPECT_EQ(m.n_faces(), 1u);
    expect_consistent(m);

    // The face refers to the side that closes it, 2→0, which is why the walk around a face begins
    // at the last corner given.
    const Halfedge fh = m.halfedge(Face(0));
    EXPECT_EQ(m.from_vertex(fh), Vertex(2));
    EXPECT_EQ(m.to_vertex(fh), Vertex(0));

    // Hand-counted links: sides 0→1, 1→2, 2→0 are halfedges 0, 2, 4.
    EXPECT_EQ(loop_from(m, Halfedge(0)), (std::vector<Halfedge>{Halfedge(0), Halfedge(2), Halfedge(4)}));
    // The outer loop runs against the face: 1→0 is halfedge 1, 0→2 is halfedge 5 and 2→1 is
    // halfedge 3.
    EXPECT_EQ(loop_from(m, Halfedge(1)), (std::vector<Halfedge>{Halfedge(1), Halfedge(5), Halfedge(3)}));
    for (int i = 0; i < 3; ++i) {
        // A vertex on the rim must store an outgoing halfedge without a face. Other tests here
        // rely on this rule, and it must hold after each edit.
        EXPECT_TRUE(m.is_boundary(m.halfedge(Vertex(i))));
        EXPECT_TRUE(m.is_boundary(Vertex(i)));
    }
}

TEST(AddFace, SharedEdgeInTheOppositeDirectionIsReused)
{
    SurfaceMesh m = two_triangles();
    EXPECT_EQ(m.n_vertices(), 4u);
    // Two triangles have six sides, and the shared one counts once: 3 + 3 - 1 = 5. The
    // characteristic is then 4 - 5 + 2 = 1, that of a disk.
    EXPECT_EQ(m.n_edges(), 5u);
    EXPECT_EQ(m.n_faces(), 2u);
    EXPECT_EQ(euler_characteristic(m), 1);
    EXPECT_FALSE(m.is_boundary(m.find_edge(Vertex(1), Vertex(2))));
    expect_consistent(m);
    EXPECT_EQ(loop_from(m, m.halfedge(Vertex(0))).size(), 4u) << "one outer rim";
}

TEST(AddFace, ClosedSurfacesHaveTheirEulerCharacteristic)
{
    struct Case {
        const char *name;
        SurfaceMesh mesh;
        // Expected counts satisfy v - e + f = 2. Cutting the six quads of the cube adds six edges
        // and six faces, 12 to 18 and 6 to 12, so the sum stays 2.
        size_t v, e, f;
    };
    Case cases[] = {
        {"tetrahedron", tetrahedron(), 4, 6, 4},
        {"octahedron", octahedron(), 6, 12, 8},
        {"cube of quads", cube_quads(), 8, 12, 6},
        {"cube of triangles", cube_triangles(), 8, 18, 12},
    };
    for (auto &k : cases) {
        EXPECT_EQ(k.mesh.n_vertices(), k.v) << k.name;
        EXPECT_EQ(k.mesh.n_edges(), k.e) << k.name;
        EXPECT_EQ(k.mesh.n_faces(), k.f) << k.name;
        EXPECT_EQ(euler_characteristic(k.mesh), 2) << k.name;
        for (auto e : k.mesh.edges())
            EXPECT_FALSE(k.mesh.is_boundary(e)) << k.name;
        expect_consistent(k.mesh);
    }
}

TEST(AddFace, GridWithAHoleHasTwoBoundaryLoops)
{
    SurfaceMesh m = grid_with_hole();
    EXPECT_EQ(m.n_faces(), 8u);
    // The eight quads have 32 sides. Sixteen of them lie on a boundary and the other sixteen pair
    // up into eight edges, giving 16 + 8 = 24, and 16 - 24 + 8 = 0.
    EXPECT_EQ(m.n_edges(), 24u);
    EXPECT_EQ(euler_characteristic(m), 0);
    expect_consistent(m);
    size_t boundary = 0;
    for (auto h : m.halfedges())
        boundary += m.is_boundary(h);
    EXPECT_EQ(boundary, 16u);
    // Vertex 0 is an outer corner and vertex 5 a corner of the hole, so the two walks cover
    // separate loops, and 12 + 4 accounts for all 16 boundary halfedges.
    EXPECT_EQ(loop_from(m, m.halfedge(Vertex(0))).size(), 12u);
    EXPECT_EQ(loop_from(m, m.halfedge(Vertex(5))).size(), 4u);
}

TEST(AddFace, RefusalsLeaveTheMeshAsItWas)
{
    // Each face breaks one rule. In {0, 1, 2} and {7, 1, 2} the side 1→2 already has a face; in
    // {7, 0, 1} vertex 0 is enclosed by the closed fan; {1, 7, 1} has three entries but two
    // distinct vertices.
    struct Case {
        const char *message;
        bool closed;
        std::vector<int> face;
    };
    // On a fan of five around vertex 0, plus a far vertex 7.
    const Case cases[] = {
        {"SurfaceMesh::add_face: Complex edge.", false, {0, 1, 2}},
        {"SurfaceMesh::add_face: Complex edge.", false, {7, 1, 2}},
        {"SurfaceMesh::add_face: Complex vertex.", true, {7, 0, 1}},
        {"add_face: Fewer than three distinct vertices.", false, {1, 2}},
        {"add_face: Fewer than three distinct vertices.", false, {1, 7, 1}},
    };
    for (const auto &k : cases) {
        SurfaceMesh m = fan(5, k.closed);
        // A loop rather than a single add, so that index 7 exists for the open and the closed fan
        // alike, whatever their own vertex counts are.
        while (m.vertices_size() < 8)
            m.add_vertex(Point(5, 5, 5));
        // The snapshot is taken after the extra vertices are in, so any later difference comes
        // from the refused face.
        SurfaceMesh before(m);
        std::vector<Vertex> vs;
        for (int i : k.face)
            vs.push_back(Vertex(i));
        try {
            m.add_face(vs);
            ADD_FAILURE() << k.message;
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), k.message);
        }
        // The raw sizes are compared, so an edge or face appended before the refusal would show up
        // even if it had been marked deleted.
        EXPECT_EQ(m.edges_size(), before.edges_size()) << k.message;
        EXPECT_EQ(m.faces_size(), before.faces_size()) << k.message;
        for (size_t h = 0; h < m.halfedges_size(); ++h) {
            EXPECT_EQ(m.next_halfedge(Halfedge(h)), before.next_halfedge(Halfedge(h))) << k.message;
            EXPECT_EQ(m.face(Halfedge(h)), before.face(Halfedge(h))) << k.message;
        }
        // A changed outgoing halfedge would not show in the links compared above, so it is checked
        // on its own.
        for (size_t v = 0; v < m.vertices_size(); ++v)
            EXPECT_EQ(m.halfedge(Vertex(v)), before.halfedge(Vertex(v))) << k.message;
    }
    // Adding the same triangle again also has to fail through add_triangle, and with the topology
    // exception type.
    EXPECT_THROW(SurfaceMesh(one_triangle()).add_triangle(Vertex(0), Vertex(1), Vertex(2)), pmp::TopologyException);
}

TEST(AddFace, PatchRelinking)
{
    // Three triangles touching at vertex 0 only. Closing the gap between the
    // first and the third with old sides that are not linked to each other
    // moves the second triangle's patch to another gap of the ring.
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, -1, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    m.add_triangle(v[0], v[3], v[4]);
    m.add_triangle(v[0], v[5], v[6]);
    // These are the two old sides that the new triangle 1→0→6 will use. The first ends at vertex 0
    // and the second leaves it, and both still lie on the boundary.
    const Halfedge inner_prev = m.find_halfedge(v[1], v[0]);
    const Halfedge inner_next = m.find_halfedge(v[0], v[6]);
    ASSERT_NE(m.next_halfedge(inner_prev), inner_next) << "the case needs a patch to move";
    m.add_triangle(v[1], v[0], v[6]);
    expect_consistent(m);
    // The new triangle joins rim vertices 6 and 1 to each other, so vertex 0 keeps its six
    // neighbours. It stays on the boundary because two of the three gaps around it are still open.
    EXPECT_EQ(m.valence(v[0]), 6u);
    EXPECT_TRUE(m.is_boundary(v[0]));

    // Two triangles touching at vertex 0: reusing the second's sides the
    // other way round leaves no gap to move a patch to.
    SurfaceMesh two;
    auto w = add_points(two, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}});
    two.add_triangle(w[0], w[1], w[2]);
    two.add_triangle(w[0], w[3], w[4]);
    const SurfaceMesh before(two);
    try {
        // The sides 3→0, 0→4 and 4→3 all exist as boundary halfedges of the second triangle, so
        // neither the edge check nor the vertex check stops this face; the relinking step does.
        two.add_triangle(w[3], w[0], w[4]);
        ADD_FAILURE();
    } catch (const pmp::TopologyException &e) {
        EXPECT_STREQ(e.what(), "SurfaceMesh::add_face: Patch re-linking failed.");
    }
    EXPECT_EQ(two.edges_size(), before.edges_size());
    EXPECT_EQ(two.faces_size(), before.faces_size());
    // The failure is found while links are being worked out, so this makes sure none of them had
    // been written by then.
    for (size_t h = 0; h < two.halfedges_size(); ++h)
        EXPECT_EQ(two.next_halfedge(Halfedge(h)), before.next_halfedge(Halfedge(h)));
}

TEST(AddFace, SingleVertexContactIsAcceptedAndClosingAFanMakesItInterior)
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    m.add_triangle(v[0], v[3], v[4]);
    EXPECT_TRUE(m.is_boundary(m.halfedge(v[0])));
    // The neighbours come from both triangles, 1, 2, 3 and 4: circulation has to cross the gaps
    // between the two patches to reach them all.
    EXPECT_EQ(m.valence(v[0]), 4u);
    expect_consistent(m);

    SurfaceMesh closed = fan(6, true);
    EXPECT_FALSE(closed.is_boundary(Vertex(0)));
    EXPECT_EQ(closed.valence(Vertex(0)), 6u);
    SurfaceMesh open = fan(6, false);
    EXPECT_TRUE(open.is_boundary(Vertex(0)));
    // Six triangles in an open fan have seven spokes; closing the fan makes the first and last
    // spoke one, leaving six.
    EXPECT_EQ(open.valence(Vertex(0)), 7u);
    expect_consistent(closed);
    expect_consistent(open);
}

TEST(Queries, FindHalfedgeEdgeAndValence)
{
    SurfaceMesh m = two_triangles();
    const Vertex iso = m.add_vertex(Point(9, 9, 9));
    // A vertex without edges has no outgoing halfedge to circulate from, so the search must return
    // an invalid handle instead of following a link.
    EXPECT_FALSE(m.find_halfedge(iso, Vertex(0)).is_valid());
    EXPECT_FALSE(m.find_halfedge(Vertex(0), Vertex(3)).is_valid());
    const Halfedge h = m.find_halfedge(Vertex(1), Vertex(2));
    ASSERT_TRUE(h.is_valid());
    EXPECT_EQ(m.from_vertex(h), Vertex(1));
    EXPECT_EQ(m.to_vertex(h), Vertex(2));
    // Direction matters for a halfedge but not for an edge: both orders give the same one.
    EXPECT_EQ(m.find_edge(Vertex(1), Vertex(2)), m.find_edge(Vertex(2), Vertex(1)));
    EXPECT_FALSE(m.find_edge(iso, Vertex(1)).is_valid());
    EXPECT_EQ(m.valence(iso), 0u);
    EXPECT_EQ(m.valence(Vertex(1)), 3u);
    EXPECT_EQ(m.valence(Face(0)), 3u);
    EXPECT_EQ(unit_quad().valence(Face(0)), 4u);
}

TEST(Queries, NewEdgeAndFaceAreBare)
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}});
    // Only the two end vertices are set. Next links, faces and the outgoing halfedges of the
    // vertices stay invalid until the caller sets them, so such an edge cannot be circulated yet.
    const Halfedge h = m.new_edge(v[0], v[1]);
    EXPECT_EQ(h, Halfedge(0));
    EXPECT_EQ(m.to_vertex(h), v[1]);
    EXPECT_EQ(m.to_vertex(m.opposite_halfedge(h)), v[0]);
    EXPECT_FALSE(m.next_halfedge(h).is_valid());
    EXPECT_FALSE(m.face(h).is_valid());
    EXPECT_FALSE(m.halfedge(v[0]).is_valid());
    const Face f = m.new_face();
    EXPECT_FALSE(m.halfedge(f).is_valid());
}

TEST(Queries, AdjustOutgoingHalfedgePicksABoundaryHalfedge)
{
    SurfaceMesh m = fan(4, false);
    const Vertex c(0);
    // Point the centre at an interior halfedge, then restore it.
    for (auto h : m.halfedges(c))
        if (!m.is_boundary(h)) {
            // Four of the five halfedges leaving the centre of this open fan have a face, so the
            // stored one can be made to break the boundary rule.
            m.set_halfedge(c, h);
            break;
        }
    m.adjust_outgoing_halfedge(c);
    EXPECT_TRUE(m.is_boundary(m.halfedge(c)));

    SurfaceMesh closed = fan(4, true);
    const Halfedge before = closed.halfedge(c);
    closed.adjust_outgoing_halfedge(c);
    // With no boundary halfedge around the centre there is nothing better to choose, and the
    // stored one stays.
    EXPECT_EQ(closed.halfedge(c), before);
}

TEST(Queries, TriangleAndQuadMeshes)
{
    SurfaceMesh empty;
    // Without faces nothing contradicts either answer, so both are true.
    EXPECT_TRUE(empty.is_triangle_mesh());
    EXPECT_TRUE(empty.is_quad_mesh());
    EXPECT_TRUE(tetrahedron().is_triangle_mesh());
    EXPECT_FALSE(tetrahedron().is_quad_mesh());
    EXPECT_TRUE(cube_quads().is_quad_mesh());
    EXPECT_FALSE(cube_quads().is_triangle_mesh());

    SurfaceMesh m = one_triangle();
    const Vertex far = m.add_vertex(Point(5, 0, 0));
    const Vertex a = m.add_vertex(Point(6, 0, 0));
    const Vertex b = m.add_vertex(Point(6, 1, 0));
    const Vertex c = m.add_vertex(Point(5, 1, 0));
    // The quad shares no vertex with the triangle, so deleting it later leaves the triangle
    // untouched.
    const Face quad = m.add_quad(far, a, b, c);
    EXPECT_FALSE(m.is_triangle_mesh());
    m.delete_face(quad);
    EXPECT_TRUE(m.has_garbage());
    // The deleted quad still has its slot until garbage collection, so the query has to skip it.
    EXPECT_TRUE(m.is_triangle_mesh());
}

} // namespace
