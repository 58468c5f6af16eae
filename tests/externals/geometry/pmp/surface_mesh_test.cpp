// The mesh's handles, standard properties, whole-mesh operations, index
// limits, iteration and circulators.
#include "mesh_fixtures.h"

#include <type_traits>

namespace {

using namespace mesh_fixtures;
using pmp::Edge;
using pmp::IndexType;
using pmp::SurfaceMeshTestAccess;

// The largest element count a mesh accepts. Index 0xFFFFFFFF is the invalid handle, so it can
// never belong to an element.
constexpr size_t limit = 0xFFFFFFFE;

// Returns the printed list of property names. Comparing two such texts compares the names and
// their order in all four containers at once.
std::string stats(const SurfaceMesh &m)
{
    testing::internal::CaptureStdout();
    m.property_stats();
    return testing::internal::GetCapturedStdout();
}

TEST(SurfaceMesh, HandlesAndHalfedgePairs)
{
    EXPECT_FALSE(Vertex().is_valid());
    EXPECT_EQ(Vertex().idx(), 0xFFFFFFFFu);
    EXPECT_FALSE(Face(0xFFFFFFFF).is_valid());
    EXPECT_TRUE(Face(0xFFFFFFFE).is_valid());
    EXPECT_EQ(Vertex(3), Vertex(3));
    EXPECT_NE(Vertex(3), Vertex(4));

    // The mesh is empty on purpose: pairing is arithmetic on the index and reads no array. Edge e
    // owns halfedges 2e and 2e + 1, so edge 3 owns 6 and 7.
    SurfaceMesh m;
    EXPECT_EQ(m.opposite_halfedge(Halfedge(6)), Halfedge(7));
    EXPECT_EQ(m.opposite_halfedge(Halfedge(7)), Halfedge(6));
    EXPECT_EQ(m.edge(Halfedge(7)), Edge(3));
    EXPECT_EQ(m.halfedge(Edge(3), 0), Halfedge(6));
    EXPECT_EQ(m.halfedge(Edge(3), 1), Halfedge(7));
}

TEST(SurfaceMesh, NewMeshListsTheStandardProperties)
{
    SurfaceMesh m;
    EXPECT_EQ(m.vertices_size() + m.halfedges_size() + m.edges_size() + m.faces_size(), 0u);
    EXPECT_FALSE(m.has_garbage());
    EXPECT_FALSE(m.cancel_requested.load());
    EXPECT_EQ(stats(m), "point properties:\n\tv:point\n\tv:connectivity\n\tv:deleted\n"
                        "halfedge properties:\n\th:connectivity\n"
                        "edge properties:\n\te:deleted\n"
                        "face properties:\n\tf:connectivity\n\tf:deleted\n");
}

TEST(SurfaceMesh, HasPropertyTakesTheExactNameOfItsContainer)
{
    SurfaceMesh m;
    EXPECT_TRUE(m.has_vertex_property("v:point"));
    EXPECT_FALSE(m.has_vertex_property("v:poin"));
    // The name exists, but among the halfedge properties; each query looks in its own container.
    EXPECT_FALSE(m.has_vertex_property("h:connectivity"));
    EXPECT_TRUE(m.has_halfedge_property("h:connectivity"));
    EXPECT_TRUE(m.has_edge_property("e:deleted"));
    EXPECT_TRUE(m.has_face_property("f:deleted"));
    EXPECT_FALSE(m.has_face_property("v:deleted"));
}

TEST(SurfaceMesh, VertexPropertyAddsOnlyWhenMissingAndRefusesAnotherType)
{
    SurfaceMesh m = one_triangle();
    auto weight = m.vertex_property<float>("v:weight", 0.5f);
    ASSERT_TRUE(weight);
    EXPECT_EQ(weight[Vertex(2)], 0.5f);
    weight[Vertex(2)] = 4.0f;
    // The second call finds the array already there, so its default of 9 is ignored and the stored
    // 4 comes back.
    EXPECT_EQ(m.vertex_property<float>("v:weight", 9.0f)[Vertex(2)], 4.0f);

    testing::internal::CaptureStderr();
    // The lookup fails on the type, and the add that follows is refused because the name is taken.
    // That gives the first of the two messages.
    EXPECT_FALSE(m.vertex_property<bool>("v:weight"));
    EXPECT_FALSE(m.add_vertex_property<pmp::TexCoord>("v:point"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[PropertyContainer] A property with name \"v:weight\" already exists. Returning invalid property.\n"
              "[PropertyContainer] A property with name \"v:point\" already exists. Returning invalid property.\n");
    EXPECT_EQ(m.position(Vertex(1)), Point(1, 0, 0));

    m.remove_vertex_property(weight);
    EXPECT_FALSE(weight);
    EXPECT_FALSE(m.has_vertex_property("v:weight"));
}

TEST(SurfaceMesh, AssignmentCopiesEveryPropertyInOrderAndKeepsTheCancelFlag)
{
    SurfaceMesh src = two_triangles();
    auto tex = src.add_halfedge_property<pmp::TexCoord>("h:tex");
    tex[Halfedge(1)] = pmp::TexCoord(0.25f, 0.75f);
    // Added as b before a, so a copy that sorted its arrays by name would put "v:b" last and fail
    // the check on the last name.
    src.add_vertex_property<float>("v:b");
    src.add_vertex_property<float>("v:a");
    // The source carries a deleted face, so the copy has to take over the deletion counts and the
    // garbage mark as well as the arrays.
    src.delete_face(Face(1));

    SurfaceMesh dst = unit_quad();
    dst.add_face_property<int>("f:mine");
    dst.cancel_requested.exchange(true);
    dst = src;
    // The flag belongs to the mesh object, not to its contents: assignment leaves the target's own
    // value in place.
    EXPECT_TRUE(dst.cancel_requested.load());
    EXPECT_EQ(dst.vertex_properties(), src.vertex_properties());
    EXPECT_EQ(dst.vertex_properties().back(), "v:a");
    EXPECT_FALSE(dst.has_face_property("f:mine"));
    EXPECT_EQ(dst.get_halfedge_property<pmp::TexCoord>("h:tex")[Halfedge(1)], pmp::TexCoord(0.25f, 0.75f));
    EXPECT_TRUE(dst.has_garbage());
    EXPECT_EQ(dst.n_faces(), 1u);
    EXPECT_EQ(dst.n_vertices(), src.n_vertices());

    // The standard handles now reach the copy's own arrays.
    dst.position(Vertex(0)) = Point(5, 5, 5);
    // Had the target kept handles into the source's arrays, the write above would have moved the
    // source's vertex too.
    EXPECT_EQ(src.position(Vertex(0)), Point(0, 0, 0));
    dst.garbage_collection();
    EXPECT_EQ(dst.faces_size(), 1u);
    // Compacting the copy must not shorten the source, which still holds its deleted face.
    EXPECT_EQ(src.faces_size(), 2u);

    const std::string before = stats(src);
    auto &self = src;
    // Assigning through a reference to the same object must change nothing; clearing the arrays
    // before copying would lose them.
    src = self;
    EXPECT_EQ(stats(src), before);
    EXPECT_EQ(src.n_faces(), 1u);
}

TEST(SurfaceMesh, CopyConstructionClonesAndStartsWithoutCancel)
{
    SurfaceMesh src = cube_quads();
    src.add_face_property<float>("f:area", 1.0f);
    src.cancel_requested.exchange(true);
    SurfaceMesh copy(src);
    // Unlike an assigned mesh, a newly built one has no earlier flag to keep, and it does not take
    // the source's.
    EXPECT_FALSE(copy.cancel_requested.load());
    EXPECT_EQ(stats(copy), stats(src));
    EXPECT_EQ(copy.n_faces(), 6u);
    expect_consistent(copy);
}

TEST(SurfaceMesh, AssignTakesTheStandardPropertiesOnly)
{
    SurfaceMesh src = two_triangles();
    src.add_vertex_property<float>("v:custom");
    src.delete_face(Face(0));
    SurfaceMesh dst;
    // The target's own extra array has to go too, so that the result lists the standard properties
    // and nothing else.
    dst.add_edge_property<float>("e:own");
    dst.cancel_requested.exchange(true);
    dst.assign(src);
    EXPECT_TRUE(dst.cancel_requested.load());
    EXPECT_FALSE(dst.has_vertex_property("v:custom"));
    EXPECT_FALSE(dst.has_edge_property("e:own"));
    EXPECT_EQ(dst.vertex_properties(), (std::vector<std::string>{"v:point", "v:connectivity", "v:deleted"}));
    // Deleted elements are copied in their slots, which keeps handles from the source valid in the
    // target: two face slots, one live face.
    EXPECT_EQ(dst.vertices_size(), 4u);
    EXPECT_EQ(dst.edges_size(), 5u);
    EXPECT_EQ(dst.faces_size(), 2u);
    EXPECT_TRUE(dst.has_garbage());
    EXPECT_EQ(dst.n_faces(), 1u);
    EXPECT_TRUE(dst.is_deleted(Face(0)));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(dst.position(Vertex(i)), src.position(Vertex(i)));
    // Five edges give ten halfedges. Those of the deleted face are compared too, since their slots
    // were copied as they stood.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(dst.next_halfedge(Halfedge(i)), src.next_halfedge(Halfedge(i)));
        EXPECT_EQ(dst.face(Halfedge(i)), src.face(Halfedge(i)));
    }
    // Its arrays keep growing with the containers.
    dst.add_vertex(Point(1, 2, 3));
    // Reading the flag of the added vertex 4 shows that the array grew with its container and
    // filled the entry with false.
    EXPECT_FALSE(dst.is_deleted(Vertex(4)));
}

TEST(SurfaceMesh, ClearKeepsTheCancelFlagAndRestoresTheStandardProperties)
{
    SurfaceMesh m = tetrahedron();
    m.add_vertex_property<float>("v:weight");
    m.delete_face(Face(0));
    m.cancel_requested.exchange(true);
    m.clear();
    EXPECT_TRUE(m.cancel_requested.load());
    // A cleared mesh must list the same names in the same order as a new one, with the custom
    // property gone.
    EXPECT_EQ(stats(m), stats(SurfaceMesh()));
    EXPECT_EQ(m.vertices_size(), 0u);
    EXPECT_FALSE(m.has_garbage());
    EXPECT_EQ(m.n_faces(), 0u);
}

TEST(SurfaceMesh, ReserveAndFreeMemoryChangeNoCount)
{
    SurfaceMesh m = one_triangle();
    m.reserve(100, 200, 300);
    EXPECT_EQ(m.vertices_size(), 3u);
    EXPECT_EQ(m.edges_size(), 3u);
    EXPECT_EQ(m.halfedges_size(), 6u);
    EXPECT_EQ(m.faces_size(), 1u);
    // Capacities can only be seen through the position array here; the counts above show that
    // reserving created no elements.
    EXPECT_GE(m.positions().capacity(), 100u);
    m.free_memory();
    EXPECT_EQ(m.positions().capacity(), 3u);
    EXPECT_EQ(m.n_faces(), 1u);
}

TEST(SurfaceMesh, EachKindStopsAtItsIndexLimitAddingNothing)
{
    using Access = SurfaceMeshTestAccess;
    // Pairs the container whose count is faked with the call that must then refuse to add to it.
    struct Case {
        const char *message;
        pmp::PropertyContainer &(*container)(SurfaceMesh &);
        void (*make)(SurfaceMesh &);
    };
    const Case cases[] = {
        {"SurfaceMesh: cannot allocate vertex, zez. index reached", Access::vertices, [](SurfaceMesh &m) { m.add_vertex(Point(1, 1, 1)); }},
        {"SurfaceMesh: cannot allocate edge, zez. index reached", Access::halfedges, [](SurfaceMesh &m) { m.new_edge(Vertex(0), Vertex(1)); }},
        {"SurfaceMesh: cannot allocate face, zez. index reached", Access::faces, [](SurfaceMesh &m) { m.new_face(); }},
    };
    for (const auto &k : cases) {
        SurfaceMesh m = one_triangle();
        auto &c = k.container(m);
        const size_t real = c.size();
        // Only the recorded size is changed, so the limit is reached without allocating billions
        // of entries. The arrays keep their real length, and nothing may walk the container until
        // the size is put back.
        Access::set_size(c, limit);
        try {
            k.make(m);
            ADD_FAILURE() << k.message;
        } catch (const pmp::AllocationException &e) {
            EXPECT_STREQ(e.what(), k.message);
        }
        // The check must come before the container grows, so a refused element leaves the count
        // exactly at the limit.
        EXPECT_EQ(c.size(), limit) << k.message;
        // The real size has to be back before the consistency check, which would otherwise rely on
        // a count far beyond the arrays.
        Access::set_size(c, real);
        // This is the length of the array itself, not the recorded count, so a position appended
        // before the refusal would show here.
        EXPECT_EQ(m.positions().size(), 3u) << k.message;
        EXPECT_EQ(m.edges_size(), 3u) << k.message;
        EXPECT_EQ(m.faces_size(), 1u) << k.message;
        expect_consistent(m);
    }
}

TEST(SurfaceMesh, ExceptionsHaveTheirBasesAndMessages)
{
    // Checked at compile time: callers may catch these exceptions by their standard base classes.
    static_assert(std::is_base_of_v<std::logic_error, pmp::TopologyException>);
    static_assert(std::is_base_of_v<std::length_error, pmp::AllocationException>);
    static_assert(std::is_base_of_v<std::invalid_argument, pmp::InvalidInputException>);
    static_assert(std::is_base_of_v<std::runtime_error, pmp::SolverException>);
    static_assert(std::is_base_of_v<std::runtime_error, pmp::MeshOperationInterrupted>);
    EXPECT_STREQ(pmp::MeshOperationInterrupted().what(), "Mesh operation canceled.");
    EXPECT_STREQ(pmp::SolverException("solve: failed").what(), "solve: failed");
}

TEST(SurfaceMesh, RangesSkipDeletedElementsOnlyWhileGarbageIsSet)
{
    SurfaceMesh m = two_triangles();
    m.delete_face(Face(0));
    // Vertex 0 and edges 0 and 2 went with the face.
    std::vector<IndexType> faces, vertices, edges, halfedges;
    for (auto f : m.faces())
        faces.push_back(f.idx());
    for (auto v : m.vertices())
        vertices.push_back(v.idx());
    for (auto e : m.edges())
        edges.push_back(e.idx());
    for (auto h : m.halfedges())
        halfedges.push_back(h.idx());
    EXPECT_EQ(faces, (std::vector<IndexType>{1}));
    EXPECT_EQ(vertices, (std::vector<IndexType>{1, 2, 3}));
    // Edge 1 survives because the second triangle still uses it.
    EXPECT_EQ(edges, (std::vector<IndexType>{1, 3, 4}));
    // The halfedges follow their edges: 1, 3 and 4 give the pairs 2 and 3, 6 and 7, 8 and 9.
    EXPECT_EQ(halfedges, (std::vector<IndexType>{2, 3, 6, 7, 8, 9}));

    // Elements added inside the loop are not visited.
    size_t visited = 0;
    for (auto v : m.vertices()) {
        (void)v;
        // Adding may move the arrays in memory, so the loop has to work with indices and an end
        // fixed when it began.
        m.add_vertex(Point(0, 0, 0));
        ++visited;
    }
    EXPECT_EQ(visited, 3u);
}

TEST(SurfaceMesh, RangesEndAtTheirCountWhenTheLoopAddsDeletedElements)
{
    // With garbage set, skipping the deleted elements the body adds past
    // the end would walk on into the elements added after them.
    SurfaceMesh m = two_triangles();
    m.delete_face(Face(0));
    std::vector<IndexType> vertices, faces;
    for (auto v : m.vertices()) {
        vertices.push_back(v.idx());
        // Stops a runaway loop, so that a range without a firm end fails the comparison below
        // instead of running forever.
        if (vertices.size() > 8)
            break;
        // Vertex 3 is the last one in the range. The body then adds a deleted vertex 4 and a live
        // vertex 5, so stepping over 4 would land on 5, past the end at 4.
        if (v.idx() == 3) {
            m.delete_vertex(m.add_vertex(Point(0, 0, 0)));
            m.add_vertex(Point(1, 0, 0));
        }
    }
    EXPECT_EQ(vertices, (std::vector<IndexType>{1, 2, 3}));

    for (auto f : m.faces()) {
        faces.push_back(f.idx());
        if (faces.size() > 8)
            break;
        // New vertices for each triangle keep the added faces apart from the mesh. Face 2 is
        // deleted and face 3 stays, the same trap for the face range, whose end is 2.
        const auto a = m.add_vertex(Point(0, 0, 0)), b = m.add_vertex(Point(1, 0, 0)), c = m.add_vertex(Point(0, 1, 0));
        m.delete_face(m.add_triangle(a, b, c));
        const auto d = m.add_vertex(Point(0, 0, 1)), e = m.add_vertex(Point(1, 0, 1)), g = m.add_vertex(Point(0, 1, 1));
        m.add_triangle(d, e, g);
    }
    EXPECT_EQ(faces, (std::vector<IndexType>{1}));
}

TEST(SurfaceMesh, CirculatorsStartAtTheStoredHalfedgeAndTurnCounterClockwise)
{
    SurfaceMesh m = fan(4, true);
    const Vertex centre(0);
    std::vector<IndexType> ring;
    for (auto v : m.vertices(centre))
        ring.push_back(v.idx());
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring.front(), m.to_vertex(m.halfedge(centre)).idx());
    // The rim is numbered 1 to 4. After 2 comes 3, since 3 - 1 = 2 % 4, and after 4 comes 1, since
    // 1 - 1 = 4 % 4, so the test holds whichever spoke comes first.
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        EXPECT_EQ(ring[i + 1] - 1, ring[i] % 4) << "counter-clockwise: rim index grows";

    std::vector<IndexType> corners;
    for (auto v : m.vertices(Face(2)))
        corners.push_back(v.idx());
    EXPECT_EQ(corners, (std::vector<IndexType>{0, 3, 4})) << "from the face's halfedge, third vertex to first";

    size_t faces = 0;
    for (auto f : m.faces(centre)) {
        EXPECT_TRUE(f.is_valid());
        ++faces;
    }
    EXPECT_EQ(faces, 4u);

    // On the rim the stored halfedge has no face: the faces start at the
    // first one that has.
    SurfaceMesh open = fan(4, false);
    ASSERT_TRUE(open.is_boundary(open.halfedge(centre)));
    std::vector<IndexType> open_faces;
    for (auto f : open.faces(centre))
        open_faces.push_back(f.idx());
    EXPECT_EQ(open_faces, (std::vector<IndexType>{0, 1, 2, 3}));

    SurfaceMesh lone;
    const Vertex iso = lone.add_vertex(Point(0, 0, 0));
    // With no outgoing halfedge the range must be empty from the start, without following an
    // invalid handle.
    EXPECT_EQ(lone.vertices(iso).begin(), lone.vertices(iso).end());
    EXPECT_EQ(lone.faces(iso).begin(), lone.faces(iso).end());
}

TEST(SurfaceMesh, FaceCirculationAroundAVertexWithOnlyFacelessEdgesIsEmpty)
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}});
    const Halfedge h = m.new_edge(v[0], v[1]);
    const Halfedge o = m.opposite_halfedge(h);
    // The two halfedges are linked into a loop by hand, because a new edge has no next links and
    // could not be circulated.
    m.set_next_halfedge(h, o);
    m.set_next_halfedge(o, h);
    m.set_halfedge(v[0], h);
    m.set_halfedge(v[1], o);
    EXPECT_EQ(m.valence(v[0]), 1u);
    // There is a neighbour but no face. The search for a first halfedge with a face must give up
    // after one full turn, or it would circle here without end.
    EXPECT_EQ(m.faces(v[0]).begin(), m.faces(v[0]).end());
}

} // namespace
