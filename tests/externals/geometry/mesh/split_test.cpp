/*
 * Exercises the splitting of an edge, a face at its centroid, a face between two corners, and a
 * whole mesh by a plane, on meshes small enough to check by hand. The tests build a mesh, note
 * what must survive (corner coordinates, property names, positions), call the jgeom function and
 * compare through the SurfaceMesh behind the Mesh. Coordinates are noted by face and vertex rather
 * than by halfedge, because a split may rewire halfedges. For bisect the bookkeeping counts too:
 * temporary properties, garbage and the cached bounding box are checked beside the geometry.
 */
#include "externals/geometry/mesh/split.h"

#include "tests/externals/geometry/mesh/mesh_function_fixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace mesh_function_fixtures;
using jc::Vec3;
using jgeom::Mesh;
using pmp::Edge;

// (0,0,0)-(2,0,0) with a triangle on each side.
Mesh twoSidedEdge()
{
    Mesh mesh;
    SurfaceMesh &m = mesh.pmpMesh();
    const auto v = addPoints(m, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    // Runs 1→0 where the first triangle runs 0→1. An edge has one halfedge per direction, so the
    // same direction twice could not be joined as a manifold edge.
    m.add_triangle(v[1], v[0], v[3]);
    return mesh;
}

TEST(SplitEdge, puts_the_vertex_at_t_and_gives_each_side_the_mean_of_its_ends)
{
    // 0.5 alone could not tell which end t counts from. With 0.25 on this edge of length 2, the
    // new vertex must lie 0.5 from a and 1.5 from b.
    for (const float t : {0.5f, 0.25f}) {
        Mesh mesh = twoSidedEdge();
        SurfaceMesh &m = mesh.pmpMesh();
        auto tex = numberCorners(m);
        const Edge e = m.find_edge(Vertex(0), Vertex(1));
        // Both ends are read before the split, since afterwards e may no longer join the same two
        // vertices.
        const Vertex a = m.vertex(e, 0), b = m.vertex(e, 1);
        std::map<std::pair<int, int>, TexCoord> before; // (face, vertex) → coordinate
        for (const Face f : m.faces())
            for (const Halfedge h : m.halfedges(f))
                before[{int(f.idx()), int(m.to_vertex(h).idx())}] = tex[h];

        // The returned halfedge points at the new vertex and lies on the side of halfedge 1 of e.
        const Halfedge r = jgeom::splitEdge(mesh, e, t);
        const Vertex v = m.to_vertex(r);
        EXPECT_EQ(m.n_vertices(), 5u);
        const Point pa = m.position(a), pb = m.position(b);
        EXPECT_EQ(m.position(v), Point(pa + (pb - pa) * t));
        EXPECT_EQ(m.face(r), m.face(m.halfedge(e, 1)));

        // Looking up the old values by face index relies on the two faces keeping their indices
        // through the split.
        for (const Face f : m.faces()) {
            const Halfedge h = cornerOf(m, f, v);
            ASSERT_TRUE(h.is_valid());
            const TexCoord ta = before[{int(f.idx()), int(a.idx())}], tb = before[{int(f.idx()), int(b.idx())}];
            // The weights follow t: at 0.25 the new corner takes 0.75 of a's coordinate and 0.25
            // of b's. Each face mixes its own pair, so a seam along the edge stays a seam.
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(tex[h][c], (1 - t) * ta[c] + t * tb[c], 1e-6f) << "t " << t << " face " << f.idx();
            EXPECT_EQ(tex[cornerOf(m, f, a)], ta);
            EXPECT_EQ(tex[cornerOf(m, f, b)], tb);
        }
    }
}

// t = 0 is not folded into the existing end: the mesh gains a distinct vertex that merely shares
// its position, so callers can get an edge of zero length.
TEST(SplitEdge, at_zero_makes_a_second_vertex_on_the_first_end)
{
    Mesh mesh = twoSidedEdge();
    SurfaceMesh &m = mesh.pmpMesh();
    const Edge e = m.find_edge(Vertex(0), Vertex(1));
    const Vertex a = m.vertex(e, 0);
    const Point first = m.position(a);
    const Vertex v = m.to_vertex(jgeom::splitEdge(mesh, e, 0.0f));
    EXPECT_EQ(m.n_vertices(), 5u);
    EXPECT_NE(v, a);
    EXPECT_EQ(m.position(v), first);
}

TEST(SplitFaceAtCentroid, fans_a_quad_around_the_mean_corner)
{
    Mesh mesh = polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    SurfaceMesh &m = mesh.pmpMesh();
    auto tex = m.add_halfedge_property<TexCoord>("h:tex");
    const TexCoord corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 0.5f}};
    std::map<int, TexCoord> byVertex;
    int k = 0;
    // Which vertex the circulation starts from does not matter: byVertex records the pairing
    // actually made, and the mean is the same in any order.
    for (const Halfedge h : m.halfedges(Face(0))) {
        tex[h] = corners[k++];
        byVertex[int(m.to_vertex(h).idx())] = tex[h];
    }

    const Vertex c = jgeom::splitFaceAtCentroid(mesh, Face(0));
    EXPECT_EQ(m.position(c), Point(1, 0.5f, 0));
    EXPECT_EQ(m.n_faces(), 4u);
    EXPECT_TRUE(m.is_triangle_mesh());
    // Mean of the four corners: (0 + 1 + 1 + 0) / 4 = 0.5 and (0 + 0 + 1 + 0.5) / 4 = 0.375.
    const TexCoord mean(0.5f, 0.375f);
    for (const Face f : m.faces()) {
        for (const Halfedge h : m.halfedges(f)) {
            const Vertex v = m.to_vertex(h);
            // A triangle of the fan has one corner at c and two old ones. The old ones must keep
            // their exact coordinates, also on the halfedges that the split added.
            EXPECT_EQ(tex[h], v == c ? mean : byVertex[int(v.idx())]) << "face " << f.idx() << " vertex " << v.idx();
        }
    }
}

TEST(SplitFaceAtCentroid, without_coordinates_uses_the_centroid)
{
    Mesh mesh = polygon({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    const Vertex c = jgeom::splitFaceAtCentroid(mesh, Face(0));
    EXPECT_EQ(mesh.pmpMesh().position(c), Point(1, 1, 0));
    EXPECT_EQ(mesh.pmpMesh().n_faces(), 3u);
    // The split must not create the coordinate property on a mesh that came without it.
    EXPECT_FALSE(mesh.pmpMesh().has_halfedge_property("h:tex"));
}

TEST(SplitFace, cuts_between_two_corners_and_carries_their_coordinates)
{
    Mesh mesh = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    SurfaceMesh &m = mesh.pmpMesh();
    auto tex = numberCorners(m);
    const TexCoord t0 = tex[cornerOf(m, Face(0), Vertex(0))], t2 = tex[cornerOf(m, Face(0), Vertex(2))];

    const Face g = jgeom::splitFace(mesh, Face(0), Vertex(0), Vertex(2));
    ASSERT_TRUE(g.is_valid());
    EXPECT_EQ(m.n_faces(), 2u);
    EXPECT_TRUE(m.find_edge(Vertex(0), Vertex(2)).is_valid());
    // Vertices 0 and 2 are corners of both halves, so their coordinates have to be present twice,
    // once on each side of the cut.
    for (const Face f : m.faces()) {
        EXPECT_EQ(m.valence(f), 3u);
        EXPECT_EQ(tex[cornerOf(m, f, Vertex(0))], t0);
        EXPECT_EQ(tex[cornerOf(m, f, Vertex(2))], t2);
    }
}

TEST(SplitFace, refuses_a_vertex_that_is_not_a_corner)
{
    Mesh mesh = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    SurfaceMesh &m = mesh.pmpMesh();
    const Vertex loose = m.add_vertex(Point(5, 5, 5));
    EXPECT_FALSE(jgeom::splitFace(mesh, Face(0), Vertex(0), loose).is_valid());
    // The two lookups are independent: the missing corner gives an invalid first halfedge, while
    // the second is still found for vertex 1.
    EXPECT_FALSE(jgeom::findHalfedges(mesh, Face(0), loose, Vertex(1)).first.is_valid());
    EXPECT_TRUE(jgeom::findHalfedges(mesh, Face(0), loose, Vertex(1)).second.is_valid());
    // Refusal is reported by the invalid face alone; the one face and its four edges stay as they
    // were.
    EXPECT_EQ(m.n_faces(), 1u);
    EXPECT_EQ(m.n_edges(), 4u);
}

TEST(Bisect, keeps_the_half_of_a_box_behind_the_plane)
{
    Mesh mesh = box();
    SurfaceMesh &m = mesh.pmpMesh();
    const auto names = allPropertyNames(m);
    // Fills the cache first, so that the check at the end shows bisect dropping a box that no
    // longer fits.
    mesh.aabb();
    jgeom::bisect(mesh, Vec3(0, 0, 0), Vec3(1, 0, 0));

    // Four old vertices at x = -0.5 plus four new ones on the plane. Of the six faces the one at
    // positive x goes, and the cut is left open, which leaves five.
    EXPECT_EQ(m.n_vertices(), 8u);
    EXPECT_EQ(m.n_faces(), 5u);
    EXPECT_FALSE(m.has_garbage());
    int onPlane = 0;
    for (const Vertex v : m.vertices()) {
        EXPECT_LE(m.position(v)[0], 0.0f);
        if (m.position(v)[0] == 0.0f)
            ++onPlane;
    }
    EXPECT_EQ(onPlane, 4);
    // The four crossing faces became halves: quads from x = -0.5 to x = 0.
    int halves = 0;
    for (const Face f : m.faces()) {
        EXPECT_EQ(m.valence(f), 4u);
        for (const Vertex v : m.vertices(f))
            if (m.position(v)[0] == 0.0f) {
                // Counts a face once, although a half has two vertices on the plane.
                ++halves;
                break;
            }
    }
    EXPECT_EQ(halves, 4);
    EXPECT_EQ(allPropertyNames(m), names);
    EXPECT_FALSE(mesh.hasCachedAABB());
}

TEST(Bisect, counts_a_vertex_within_the_tolerance_as_on_the_plane)
{
    // A quad from x = -1 to x = offset; the tolerance is 2^-23 in units of
    // |n|. Beyond it the far side is cut off just short of the plane.
    const struct {
        float offset;
        float normalLength;
        bool kept;
    } cases[] = {{1e-7f, 1, true}, {2e-7f, 1, false}, {1e-8f, 10, true}, {2e-8f, 10, false}};
    // What is compared is offset times |n|, as the normal is not scaled to unit length: 1e-8 · 10
    // = 1e-7 lies below 2^-23 ≈ 1.19e-7, while 2e-8 · 10 = 2e-7 lies above it.
    for (const auto &c : cases) {
        Mesh mesh = polygon({{-1, 0, 0}, {c.offset, 0, 0}, {c.offset, 1, 0}, {-1, 1, 0}});
        jgeom::bisect(mesh, Vec3(0, 0, 0), Vec3(c.normalLength, 0, 0));
        const SurfaceMesh &m = mesh.pmpMesh();
        int atOffset = 0;
        for (const Vertex v : m.vertices())
            atOffset += m.position(v)[0] == c.offset;
        // The vertex count is 4 either way, since two cut vertices replace the two removed ones.
        // Only the exact x tells whether the original corners survived.
        EXPECT_EQ(atOffset, c.kept ? 2 : 0) << c.offset << " with |n| " << c.normalLength;
        EXPECT_EQ(m.n_vertices(), 4u);
        EXPECT_EQ(m.n_faces(), 1u);
    }
}

TEST(Bisect, changes_nothing_without_faces)
{
    Mesh mesh;
    SurfaceMesh &m = mesh.pmpMesh();
    addPoints(m, {{-1, 0, 0}, {1, 0, 0}});
    mesh.aabb();
    jgeom::bisect(mesh, Vec3(0, 0, 0), Vec3(1, 0, 0));
    EXPECT_EQ(m.n_vertices(), 2u);
    // With no faces bisect leaves even the vertex in front of the plane, so the cached box still
    // fits and is kept.
    EXPECT_TRUE(mesh.hasCachedAABB());
    EXPECT_EQ(allPropertyNames(m).size(), 4u + 0u + 1u + 2u);
}

TEST(Bisect, cut_through_corners_only_splits_between_plane_vertices)
{
    // The diagonal plane x = y through two corners of a square adds no vertex.
    Mesh mesh = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The signed value is y - x: 0 at corners 0 and 2, -1 at corner 1, +1 at corner 3. Only corner
    // 3 goes, leaving one triangle.
    jgeom::bisect(mesh, Vec3(0, 0, 0), Vec3(-1, 1, 0));
    const SurfaceMesh &m = mesh.pmpMesh();
    EXPECT_EQ(m.n_vertices(), 3u);
    EXPECT_EQ(m.n_faces(), 1u);
    for (const Vertex v : m.vertices())
        EXPECT_LE(m.position(v)[1] - m.position(v)[0], 0.0f);
}

TEST(Bisect, takes_over_a_left_temporary_and_refuses_one_of_another_type)
{
    {
        Mesh mesh = box();
        // Starts as true for each vertex, so bisect must work out its own values instead of
        // trusting those it finds. The handle is not used after the call, which removes the
        // property.
        auto stale = mesh.pmpMesh().add_vertex_property<bool>("tmp:is_plane_vert", true);
        (void)stale;
        jgeom::bisect(mesh, Vec3(0, 0, 0), Vec3(1, 0, 0));
        EXPECT_EQ(mesh.pmpMesh().n_faces(), 5u);
        EXPECT_FALSE(mesh.pmpMesh().has_vertex_property("tmp:is_plane_vert"));
    }
    {
        Mesh mesh = box();
        // The same name with another value type cannot be reused. Bisect has to throw before
        // cutting, leaving six faces and the caller's property in place.
        mesh.pmpMesh().add_face_property<int>("tmp:face_marked_to_split", 3);
        const auto names = allPropertyNames(mesh.pmpMesh());
        try {
            jgeom::bisect(mesh, Vec3(0, 0, 0), Vec3(1, 0, 0));
            FAIL() << "no exception";
        } catch (const pmp::InvalidInputException &e) {
            EXPECT_STREQ(e.what(), "bisect: Property tmp:face_marked_to_split already exists.");
        }
        EXPECT_EQ(mesh.pmpMesh().n_faces(), 6u);
        EXPECT_EQ(allPropertyNames(mesh.pmpMesh()), names);
    }
}

} // namespace
