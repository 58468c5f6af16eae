// Splits, insertions, flips, collapses, removals, deletions and garbage
// collection.
#include "mesh_fixtures.h"

namespace {

using namespace mesh_fixtures;
using pmp::Edge;

// Counts the faces with exactly n corners. The face range passes over deleted faces while garbage
// is present, so the result is right before a collection too.
size_t count_faces_with_valence(const SurfaceMesh &m, size_t n)
{
    size_t count = 0;
    for (auto f : m.faces())
        count += m.valence(f) == n;
    return count;
}

TEST(Split, FaceIntoAFanKeepingTheFace)
{
    SurfaceMesh m = unit_quad();
    // The new vertex is added first and has no edges; the split then joins it to the mesh.
    const Vertex v = m.add_vertex(Point(0.5f, 0.5f, 0));
    m.split(Face(0), v);
    EXPECT_EQ(m.n_faces(), 4u);
    // Four rim edges and four spokes make 8, and 5 - 8 + 4 = 1 shows that the patch is still a
    // disk.
    EXPECT_EQ(m.n_edges(), 8u);
    EXPECT_EQ(count_faces_with_valence(m, 3), 4u);
    EXPECT_EQ(m.valence(v), 4u);
    EXPECT_EQ(m.valence(Face(0)), 3u);
    // The old face handle must remain one of the four triangles around the new vertex, so data
    // stored under Face(0) still belongs to a piece of the old face.
    bool has_f = false;
    for (auto f : m.faces(v))
        has_f = has_f || f == Face(0);
    EXPECT_TRUE(has_f);
    expect_consistent(m);
    EXPECT_EQ(euler_characteristic(m), 1);
}

TEST(Split, InteriorEdgeGivesFourTriangles)
{
    SurfaceMesh m = two_triangles();
    const Edge e = m.find_edge(Vertex(1), Vertex(2));
    // The start of the first halfedge is read before the split, because the edge has other ends
    // afterwards.
    const Vertex a = m.from_vertex(m.halfedge(e, 0));
    const Vertex v = m.add_vertex(Point(0.5f, 0.5f, 0));
    const Halfedge h = m.split(e, v);
    EXPECT_EQ(m.from_vertex(h), a);
    EXPECT_EQ(m.to_vertex(h), v);
    EXPECT_EQ(m.n_faces(), 4u);
    EXPECT_EQ(count_faces_with_valence(m, 3), 4u);
    // The neighbours are the two ends of the old edge and the corners opposite it in the two
    // triangles.
    EXPECT_EQ(m.valence(v), 4u);
    EXPECT_FALSE(m.is_boundary(v));
    expect_consistent(m);
}

TEST(Split, BoundaryEdgeGivesTwoTrianglesAndABoundaryVertex)
{
    SurfaceMesh m = one_triangle();
    const Edge e = m.find_edge(Vertex(0), Vertex(1));
    const Vertex v = m.add_vertex(Point(0.5f, 0, 0));
    const Halfedge h = m.split(e, v);
    EXPECT_EQ(m.to_vertex(h), v);
    EXPECT_EQ(m.n_faces(), 2u);
    EXPECT_EQ(count_faces_with_valence(m, 3), 2u);
    // Only one side of the edge had a face. The new vertex lies on the rim and must store the
    // halfedge without a face.
    EXPECT_TRUE(m.is_boundary(m.halfedge(v)));
    expect_consistent(m);
}

TEST(InsertVertex, EdgeOfATriangleLeavesAFourSidedFace)
{
    SurfaceMesh m = one_triangle();
    const Halfedge h0 = m.find_halfedge(Vertex(0), Vertex(1));
    const Vertex v = m.add_vertex(Point(0.5f, 0, 0));
    // The face side now reads 0→v→1. The returned halfedge is 1→v, which belongs to the outer
    // loop, not to the face.
    const Halfedge h = m.insert_vertex(h0, v);
    EXPECT_EQ(m.to_vertex(h), v);
    EXPECT_EQ(m.from_vertex(h), Vertex(1));
    EXPECT_EQ(m.valence(Face(0)), 4u);
    EXPECT_EQ(m.n_edges(), 4u);
    EXPECT_TRUE(m.is_boundary(m.halfedge(v)));
    // The outer side 1→0 has become 1→v and v→0. The boundary halfedge leaving vertex 1 is
    // therefore the first piece, and the stored handle has to agree.
    EXPECT_TRUE(m.is_boundary(m.halfedge(Vertex(1))));
    expect_consistent(m);
}

TEST(InsertEdge, QuadIntoTwoTrianglesOldFaceKeepsThePartAtH0)
{
    SurfaceMesh m = unit_quad();
    const Halfedge h0 = m.find_halfedge(Vertex(3), Vertex(0));
    const Halfedge h1 = m.find_halfedge(Vertex(1), Vertex(2));
    // The new edge runs from the end of h0 to the end of h1, here 0→2. The old face keeps 3→0,
    // 0→2, 2→3, and the new face gets 0→1, 1→2, 2→0.
    const Halfedge h4 = m.insert_edge(h0, h1);
    EXPECT_EQ(m.from_vertex(h4), Vertex(0));
    EXPECT_EQ(m.to_vertex(h4), Vertex(2));
    EXPECT_EQ(m.face(h4), Face(0));
    EXPECT_EQ(m.face(h0), Face(0));
    EXPECT_EQ(m.face(h1), Face(1));
    EXPECT_EQ(m.n_faces(), 2u);
    EXPECT_EQ(count_faces_with_valence(m, 3), 2u);
    expect_consistent(m);
}

TEST(Flip, TurnsTheDiagonalOnlyWhereAllowed)
{
    SurfaceMesh m = two_triangles();
    const Edge diagonal = m.find_edge(Vertex(1), Vertex(2));
    EXPECT_FALSE(m.is_flip_ok(m.find_edge(Vertex(0), Vertex(1)))) << "boundary";
    ASSERT_TRUE(m.is_flip_ok(diagonal));
    m.flip(diagonal);
    EXPECT_TRUE(m.find_edge(Vertex(0), Vertex(3)).is_valid());
    EXPECT_FALSE(m.find_edge(Vertex(1), Vertex(2)).is_valid());
    // The flip reuses the edge: its handle stays the same and its ends change from 1 and 2 to 0
    // and 3, so properties stored on the edge stay with it.
    EXPECT_EQ(m.find_edge(Vertex(0), Vertex(3)), diagonal);
    EXPECT_EQ(count_faces_with_valence(m, 3), 2u);
    expect_consistent(m);

    // In a tetrahedron the corners opposite any edge are already joined.
    SurfaceMesh t = tetrahedron();
    // A flip here would create a second edge between two vertices that already share one.
    for (auto e : t.edges())
        EXPECT_FALSE(t.is_flip_ok(e));
}

TEST(Collapse, RefusedForALoneTriangleAndForAnInteriorEdgeJoiningBoundaries)
{
    SurfaceMesh lone = one_triangle();
    for (auto h : lone.halfedges())
        EXPECT_FALSE(lone.is_collapse_ok(h)) << h.idx();

    // The interior edge of a grid strip joins two boundary vertices.
    SurfaceMesh g = grid_with_hole();
    // Vertex 1 lies on the outer rim and vertex 5 on the hole. Merging them would pinch the two
    // boundary loops together at one vertex.
    const Halfedge h = g.find_halfedge(Vertex(1), Vertex(5));
    EXPECT_FALSE(g.is_collapse_ok(h));

    // On an octahedron the pole's other neighbour (2) is not joined to 0.
    SurfaceMesh o = octahedron();
    // The pole 4 and vertex 0 share exactly two neighbours, 1 and 3, one for each triangle beside
    // the edge, so no other triangle would fold onto itself.
    EXPECT_TRUE(o.is_collapse_ok(o.find_halfedge(Vertex(4), Vertex(0))));

}

TEST(Collapse, InteriorEdgeOfAClosedTriangleMesh)
{
    // An icosahedron-like closed mesh: a double fan of six around two poles.
    SurfaceMesh m;
    std::vector<Vertex> rim;
    for (int i = 0; i < 6; ++i) {
        const double a = 2 * M_PI * i / 6;
        rim.push_back(m.add_vertex(Point(float(std::cos(a)), float(std::sin(a)), 0)));
    }
    const Vertex top = m.add_vertex(Point(0, 0, 1));
    const Vertex bottom = m.add_vertex(Point(0, 0, -1));
    for (int i = 0; i < 6; ++i) {
        // The upper faces run along the rim from i to i + 1 and the lower ones back, so the two
        // triangles at a rim edge use opposite halfedges. The remainder closes the ring from 5 to
        // 0.
        m.add_triangle(rim[i], rim[(i + 1) % 6], top);
        m.add_triangle(rim[(i + 1) % 6], rim[i], bottom);
    }
    // The counts are 8, 18 and 12 before the collapse. It removes one vertex, two triangles and
    // three edges, namely the edge itself and one from each pair that falls together: 7 - 15 + 10
    // = 2.
    const size_t v = m.n_vertices(), e = m.n_edges(), f = m.n_faces();
    const Halfedge h = m.find_halfedge(rim[0], top);
    ASSERT_TRUE(m.is_collapse_ok(h));
    m.collapse(h);
    m.garbage_collection();
    EXPECT_EQ(m.n_vertices(), v - 1);
    EXPECT_EQ(m.n_edges(), e - 3);
    EXPECT_EQ(m.n_faces(), f - 2);
    EXPECT_EQ(euler_characteristic(m), 2);
    EXPECT_TRUE(m.is_triangle_mesh());
    expect_consistent(m);
}

TEST(RemoveEdge, MergesTwoFacesOrChangesNothing)
{
    SurfaceMesh m = two_triangles();
    // An outer edge has one face, so there is nothing to merge. The refusal must not even mark
    // garbage.
    EXPECT_FALSE(m.remove_edge(m.find_edge(Vertex(0), Vertex(1))));
    EXPECT_FALSE(m.has_garbage());
    EXPECT_EQ(m.n_faces(), 2u);

    ASSERT_TRUE(m.remove_edge(m.find_edge(Vertex(1), Vertex(2))));
    EXPECT_EQ(m.n_faces(), 1u);
    // The counts already leave out the removed edge and face, before the collection shortens the
    // arrays.
    EXPECT_EQ(m.n_edges(), 4u);
    m.garbage_collection();
    EXPECT_TRUE(m.is_quad_mesh());
    expect_consistent(m);
}

TEST(Delete, FaceVertexAndEdge)
{
    SurfaceMesh lone = one_triangle();
    lone.delete_face(Face(0));
    EXPECT_EQ(lone.n_faces(), 0u);
    EXPECT_EQ(lone.n_edges(), 0u);
    // Deleting a face also deletes edges left with no face and vertices left with no edges; for a
    // lone triangle that is everything.
    EXPECT_EQ(lone.n_vertices(), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lone.is_deleted(Vertex(i)));
        EXPECT_TRUE(lone.is_deleted(Edge(i)));
    }
    lone.delete_face(Face(0));
    EXPECT_EQ(lone.n_faces(), 0u) << "a second deletion counts nothing";

    SurfaceMesh c = cube_triangles();
    c.delete_vertex(Vertex(0));
    // Three sides of the cube meet at a corner, and each gives it one or two triangles depending
    // on its diagonal. The test therefore asks for at least three rather than a fixed number.
    const size_t incident = 12 - c.n_faces();
    EXPECT_GE(incident, 3u);
    EXPECT_TRUE(c.is_deleted(Vertex(0)));
    EXPECT_EQ(c.n_vertices(), 7u);
    c.garbage_collection();
    expect_consistent(c);
    // Removing a vertex with its k faces and k edges changes 2 to 2 - 1 + k - k = 1.
    EXPECT_EQ(euler_characteristic(c), 1) << "a disk is left";

    SurfaceMesh bare;
    auto v = add_points(bare, {{0, 0, 0}, {1, 0, 0}});
    bare.new_edge(v[0], v[1]);
    // Edges are deleted by way of their faces. This one has none, so the call leaves it in place
    // and marks no garbage.
    bare.delete_edge(Edge(0));
    EXPECT_FALSE(bare.has_garbage());
    EXPECT_FALSE(bare.is_deleted(Edge(0)));

    SurfaceMesh two = two_triangles();
    two.delete_edge(two.find_edge(Vertex(1), Vertex(2)));
    // Both triangles use the shared edge, so deleting it takes both.
    EXPECT_EQ(two.n_faces(), 0u);
}

TEST(GarbageCollection, NothingToDoChangesNothing)
{
    SurfaceMesh m = cube_quads();
    m.add_vertex_property<float>("v:w");
    m.garbage_collection();
    EXPECT_EQ(m.vertices_size(), 8u);
    EXPECT_TRUE(m.has_vertex_property("v:w"));
    expect_consistent(m);
}

TEST(GarbageCollection, CompactsEveryPropertyAndLeavesEarlyElementsInPlace)
{
    SurfaceMesh m = grid_with_hole();
    // The id arrays record each element's index before anything moves, so after the collection
    // they tell which old element now sits in a slot.
    auto id = m.add_vertex_property<int>("v:id", -1);
    auto fid = m.add_face_property<int>("f:id", -1);
    for (auto v : m.vertices())
        id[v] = int(v.idx());
    for (auto f : m.faces())
        fid[f] = int(f.idx());
    // Face 2 is the lower right corner quad; its corner vertex 3 goes too.
    m.delete_face(Face(2));
    // The corner quad takes one vertex and two edges with it, leaving 15 vertices, 22 edges and 7
    // faces. After the collection the raw sizes must equal these counts.
    const size_t nv = m.n_vertices(), ne = m.n_edges(), nf = m.n_faces();
    m.garbage_collection();
    EXPECT_FALSE(m.has_garbage());
    EXPECT_EQ(m.vertices_size(), nv);
    EXPECT_EQ(m.edges_size(), ne);
    EXPECT_EQ(m.halfedges_size(), 2 * ne);
    EXPECT_EQ(m.faces_size(), nf);
    // The collection uses arrays of its own under these names, and none may be left in the mesh.
    EXPECT_FALSE(m.has_vertex_property("v:garbage-collection"));
    EXPECT_FALSE(m.has_halfedge_property("h:garbage-collection"));
    EXPECT_FALSE(m.has_face_property("f:garbage-collection"));
    EXPECT_EQ(m.vertex_properties().back(), "v:id");
    // Before the first hole nothing moves; the last element fills it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(id[Vertex(i)], i);
    // Vertex 3 is the hole and 15 the last vertex, so 15 moves into slot 3. In the same way face 7
    // moves into slot 2.
    EXPECT_EQ(id[Vertex(3)], 15);
    EXPECT_EQ(fid[Face(0)], 0);
    EXPECT_EQ(fid[Face(1)], 1);
    EXPECT_EQ(fid[Face(2)], 7);
    // Positions went with the entries.
    EXPECT_EQ(m.position(Vertex(3)), Point(3, 3, 0));
    expect_consistent(m);
    EXPECT_EQ(euler_characteristic(m), 0);
}

// The mesh's own deleted flags are compacted apart from the other arrays: a
// caller's flags of every kind still move with their elements.
TEST(GarbageCollection, CallersFlagsMoveWithTheirElements)
{
    const std::vector<std::vector<int>> deletions = {{2}, {0, 5}, {7, 3, 1}, {8, 6, 4, 2, 0}};
    for (const auto &faces : deletions) {
        SurfaceMesh m = grid_with_hole();
        auto vid = m.add_vertex_property<int>("v:id", -1);
        auto hid = m.add_halfedge_property<int>("h:id", -1);
        auto eid = m.add_edge_property<int>("e:id", -1);
        auto fid = m.add_face_property<int>("f:id", -1);
        auto vflag = m.add_vertex_property<bool>("v:flag");
        auto hflag = m.add_halfedge_property<bool>("h:flag");
        auto eflag = m.add_edge_property<bool>("e:flag");
        auto fflag = m.add_face_property<bool>("f:flag");
        // Marks indices 1, 4, 7 and so on. With a step of three the two halfedges of an edge can
        // differ, as 4 and 5 do, so mixing up a pair would be noticed.
        const auto flagged = [](pmp::IndexType i) { return i % 3 == 1; };
        for (auto v : m.vertices())
            vid[v] = int(v.idx()), vflag[v] = flagged(v.idx());
        for (auto h : m.halfedges())
            hid[h] = int(h.idx()), hflag[h] = flagged(h.idx());
        for (auto e : m.edges())
            eid[e] = int(e.idx()), eflag[e] = flagged(e.idx());
        for (auto f : m.faces())
            fid[f] = int(f.idx()), fflag[f] = flagged(f.idx());
        // The grid has faces 0 to 7, so the 8 in the last list is skipped. The second condition
        // keeps a face that is already gone from being deleted again.
        for (int f : faces)
            if (size_t(f) < m.faces_size() && !m.is_deleted(Face(f)))
                m.delete_face(Face(f));
        m.garbage_collection();
        for (auto v : m.vertices())
            EXPECT_EQ(vflag[v], flagged(pmp::IndexType(vid[v]))) << faces.size() << " v" << v.idx();
        for (auto h : m.halfedges())
            EXPECT_EQ(hflag[h], flagged(pmp::IndexType(hid[h]))) << faces.size() << " h" << h.idx();
        for (auto e : m.edges())
            EXPECT_EQ(eflag[e], flagged(pmp::IndexType(eid[e]))) << faces.size() << " e" << e.idx();
        // The expected flag comes from the old index kept in the id array. After deleting face 2,
        // slot 2 holds old face 7, whose flag is true, while the flag of old face 2 was false.
        for (auto f : m.faces())
            EXPECT_EQ(fflag[f], flagged(pmp::IndexType(fid[f]))) << faces.size() << " f" << f.idx();
        expect_consistent(m);
    }
}

TEST(GarbageCollection, EveryVertexDeletedLeavesNothing)
{
    SurfaceMesh m = tetrahedron();
    // The mesh changes under the loop: deleting vertex 0 leaves one triangle, and deleting vertex
    // 1 removes that one together with vertices 2 and 3.
    for (auto v : m.vertices())
        m.delete_vertex(v);
    m.garbage_collection();
    EXPECT_EQ(m.vertices_size(), 0u);
    EXPECT_EQ(m.edges_size(), 0u);
    EXPECT_EQ(m.faces_size(), 0u);
    EXPECT_EQ(m.n_vertices(), 0u);
    EXPECT_FALSE(m.has_garbage());
}

TEST(GarbageCollection, ACallersArrayUnderAReservedNameIsRefused)
{
    SurfaceMesh m = two_triangles();
    auto mine = m.add_halfedge_property<int>("h:garbage-collection", 5);
    m.delete_face(Face(0));
    // The refused add prints a message to stderr. The capture keeps it out of the test output and
    // must be ended on both paths, which is why it is read after the try block.
    testing::internal::CaptureStderr();
    try {
        m.garbage_collection();
        ADD_FAILURE();
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "garbage_collection: Reserved property name in use.");
    }
    testing::internal::GetCapturedStderr();
    // Working arrays in the other containers must be gone as well, or the second attempt below
    // would run into their names.
    EXPECT_FALSE(m.has_vertex_property("v:garbage-collection"));
    EXPECT_FALSE(m.has_face_property("f:garbage-collection"));
    EXPECT_EQ(mine[Halfedge(3)], 5);
    // Garbage stays marked and no array is shortened, so removing the caller's array is enough for
    // the same call to succeed later.
    EXPECT_TRUE(m.has_garbage());
    EXPECT_EQ(m.faces_size(), 2u);
    m.remove_halfedge_property(mine);
    m.garbage_collection();
    EXPECT_EQ(m.faces_size(), 1u);
    expect_consistent(m);
}

} // namespace
