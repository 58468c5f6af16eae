/*
 * Exercises the mesh-joining, centroid, random-point and texture-flip functions on small
 * hand-built meshes. The join tests fill a destination and a source, join them, then walk the
 * result beside the source to see which elements and properties came across and whether the cached
 * box was dropped. The random-point tests run a second std::mt19937 in step with the generator
 * under test, so the number and order of draws count as much as the points. Expected floats are
 * mostly rebuilt with the same grouping of operations, because they are compared exactly.
 */
#include "externals/geometry/mesh/join.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "tests/externals/geometry/mesh/mesh_function_fixtures.h"
#include "tests/externals/geometry/pmp/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace mesh_function_fixtures;
using jc::Vec3;
using jgeom::Mesh;

// The factor is 1/2^32, so a 32-bit draw lands between 0 and 1: a draw of 2^31 gives 0.5. The
// conversion to float rounds, so the largest draws become 2^32 and yield exactly 1.
float drawFloat(std::mt19937 &g) { return float(g()) * 2.3283064e-10f; }

TEST(JoinMeshes, appends_the_source_and_copies_corner_data_only_when_both_have_it)
{
    const struct {
        bool destinationTex, sourceTex;
    } cases[] = {{false, true}, {true, false}, {true, true}};
    for (const auto &c : cases) {
        Mesh destination = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        Mesh source = polygon({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}});
        if (c.destinationTex)
            numberCorners(destination.pmpMesh());
        if (c.sourceTex)
            numberCorners(source.pmpMesh());
        // Fills the cached box on purpose; without it the later check that the join drops the
        // cache would prove nothing.
        destination.aabb();

        ASSERT_TRUE(jgeom::joinMeshes(destination, source).ok());
        const SurfaceMesh &d = destination.pmpMesh();
        EXPECT_EQ(d.n_vertices(), 7u);
        EXPECT_EQ(d.n_faces(), 2u);
        EXPECT_FALSE(destination.hasCachedAABB());
        // The property's presence follows the destination alone: a source that has coordinates
        // does not bring them into a destination without them.
        EXPECT_EQ(d.has_halfedge_property("h:tex"), c.destinationTex);
        // The destination had one face, so source face 0 arrives as face 1. Both walks start at
        // the face's own halfedge, which also requires the join to keep the starting corner.
        Halfedge hs = source.pmpMesh().halfedge(Face(0)), hd = d.halfedge(Face(1));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(d.position(d.to_vertex(hd)), source.pmpMesh().position(source.pmpMesh().to_vertex(hs)));
            if (c.destinationTex && c.sourceTex) {
                EXPECT_EQ(d.get_halfedge_property<TexCoord>("h:tex")[hd],
                    source.pmpMesh().get_halfedge_property<TexCoord>("h:tex")[hs]);
            } else if (c.destinationTex) {
                // With no source coordinates the new corners hold (0, 0), the default that
                // numberCorners gave the property.
                EXPECT_EQ(d.get_halfedge_property<TexCoord>("h:tex")[hd], TexCoord(0, 0));
            }
            hs = source.pmpMesh().next_halfedge(hs);
            hd = d.next_halfedge(hd);
        }
    }
}

TEST(JoinMeshes, skips_deleted_elements_and_copies_face_normals_only_between_holders)
{
    Mesh destination = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    Mesh source = box();
    // Each corner of the box also belongs to two other quads, so removing one face leaves all 8
    // vertices in place and 5 faces to join.
    source.pmpMesh().delete_face(Face(0));
    // The default given here fills the faces that already exist, so each surviving source face
    // carries (0, 0, 7), which is easy to tell from the destination's (1, 0, 0).
    source.pmpMesh().add_face_property<pmp::Normal>("f:normal", pmp::Normal(0, 0, 7));
    source.pmpMesh().add_vertex_property<TexCoord>("v:tex", TexCoord(3, 3));
    destination.pmpMesh().add_face_property<pmp::Normal>("f:normal", pmp::Normal(1, 0, 0));

    ASSERT_TRUE(jgeom::joinMeshes(destination, source).ok());
    const SurfaceMesh &d = destination.pmpMesh();
    EXPECT_EQ(d.n_vertices(), 3u + 8u);
    EXPECT_EQ(d.n_faces(), 1u + 5u);
    auto normals = d.get_face_property<pmp::Normal>("f:normal");
    EXPECT_EQ(normals[Face(0)], pmp::Normal(1, 0, 0));
    // Joined faces are numbered 1 to 5 without a gap where the deleted source face was.
    for (unsigned f = 1; f < 6; ++f)
        EXPECT_EQ(normals[Face(f)], pmp::Normal(0, 0, 7));
    // The destination has no such vertex property, and the join must not create it.
    EXPECT_FALSE(d.has_vertex_property("v:tex"));
}

TEST(JoinMeshes, a_face_past_the_edge_limit_ends_the_join_with_an_error_and_keeps_the_vertices)
{
    // The destination's halfedge count is set at the limit without
    // allocating, so the source's first face cannot get its edges.
    Mesh destination = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const Mesh source = box();
    pmp::PropertyContainer &halfedges = pmp::SurfaceMeshTestAccess::halfedges(destination.pmpMesh());
    // The true count is kept so that it can be put back right after the call; the checks below
    // would otherwise read a mesh whose halfedge count does not match its storage.
    const size_t real = halfedges.size();
    pmp::SurfaceMeshTestAccess::set_size(halfedges, 0xFFFFFFFE);
    destination.aabb();
    const auto r = jgeom::joinMeshes(destination, source);
    pmp::SurfaceMeshTestAccess::set_size(halfedges, real);

    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "Allocation Error: SurfaceMesh: cannot allocate edge, zez. index reached");
    EXPECT_EQ(r.error().location.function, "joinMeshes");
    const SurfaceMesh &d = destination.pmpMesh();
    // Vertices are added before faces and are not rolled back, so all 8 source vertices remain
    // although no source face was added.
    EXPECT_EQ(d.n_vertices(), 3u + 8u);
    EXPECT_EQ(d.n_faces(), 1u);
    // The box is dropped on failure too, since the vertices left behind may lie outside it.
    EXPECT_FALSE(destination.hasCachedAABB());
}

TEST(FaceCentroids, appends_one_point_per_face)
{
    Mesh mesh = box();
    // Face 1 is the quad at x = 0.5. With it gone, the second centroid appended is that of face 2.
    mesh.pmpMesh().delete_face(Face(1));
    std::vector<Vec3> points = {Vec3(9, 9, 9)};
    jgeom::faceCentroids(mesh, points);
    // One point was there before and five faces remain, so the function must append and not clear.
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0], Vec3(9, 9, 9));
    // Face 0 joins the four corners with x = -0.5, whose y and z average to 0.
    EXPECT_EQ(points[1], Vec3(-0.5f, 0, 0));
    EXPECT_EQ(points[2], Vec3(0, -0.5f, 0));
}

TEST(RandomPointsOnFaces, draws_three_numbers_per_point_from_a_single_triangle)
{
    Mesh mesh = polygon({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    jc::Random random;
    std::vector<Vec3> points;
    ASSERT_TRUE(jgeom::randomPointsOnFaces(mesh, 50, points, random).ok());
    ASSERT_EQ(points.size(), 50u);

    // The face's halfedge ends at (0,0,0), coming from (0,2,0).
    const SurfaceMesh &m = mesh.pmpMesh();
    const Halfedge h = m.halfedge(Face(0));
    // Here p0 is (0,2,0), p1 is (0,0,0) and p2 is (2,0,0), so s runs along the first edge and t
    // along the line from p0 to p2.
    const Point p0 = m.position(m.from_vertex(h)), p1 = m.position(m.to_vertex(h)),
                p2 = m.position(m.to_vertex(m.next_halfedge(h)));
    // 5489 is the default seed of std::mt19937; a default jc::Random has to produce the same
    // sequence.
    std::mt19937 reference(5489);
    bool reflected = false;
    for (const Vec3 &p : points) {
        drawFloat(reference); // the entry's coin
        float s = drawFloat(reference), t = drawFloat(reference);
        // Pairs beyond the diagonal are folded back into the triangle: s = 0.8, t = 0.6 become 0.2
        // and 0.4, which gives the point (0.8, 0.8, 0).
        if (s + t > 1) {
            s = 1 - s;
            t = 1 - t;
            reflected = true;
        }
        EXPECT_EQ(p, Vec3(((p1 - p0) * s + p0) + (p2 - p0) * t));
        EXPECT_GE(p[0], 0.0f);
        EXPECT_GE(p[1], 0.0f);
        // The slack allows for rounding when a point falls on the slanted edge.
        EXPECT_LE(p[0] + p[1], 2.0f + 1e-6f);
    }
    // Makes sure that the 50 points reached the folding branch at all.
    EXPECT_TRUE(reflected);
    // Equal next outputs show that both generators stand at the same place, 150 draws in.
    EXPECT_EQ(random.next(), reference());
}

TEST(RandomPointsOnFaces, draws_nothing_for_no_points_or_no_faces)
{
    // One pass asks for 0 points on a triangle, the other for 10 points on a mesh with a lone
    // vertex. Both must succeed and leave the generator at its first number.
    for (const bool faces : {true, false}) {
        Mesh mesh;
        if (faces)
            mesh = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        else
            mesh.pmpMesh().add_vertex(Point(0, 0, 0));
        jc::Random random;
        std::vector<Vec3> points;
        ASSERT_TRUE(jgeom::randomPointsOnFaces(mesh, faces ? 0 : 10, points, random).ok());
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(random.next(), std::mt19937(5489)());
    }
}

TEST(RandomPointsOnFaces, refuses_a_mesh_with_a_polygon)
{
    // The box is made of quads, so the call must fail before it appends a point.
    Mesh mesh = box();
    jc::Random random;
    std::vector<Vec3> points;
    const auto r = jgeom::randomPointsOnFaces(mesh, 3, points, random);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "random point on face distribution requires triangle mesh");
    EXPECT_EQ(r.error().location.function, "randomPointsOnFaces");
    EXPECT_TRUE(points.empty());
}

TEST(RandomPointsOnFaces, choose_faces_through_the_alias_table_in_its_stack_order)
{
    // Areas 1, 3, 8 and 8 of 20 scale to 0.2, 0.6, 1.6 and 1.6: entry 3 is
    // taken from the large stack twice and then itself moves to the small one.
    const float areas[4] = {1, 3, 8, 8};
    Mesh mesh;
    SurfaceMesh &m = mesh.pmpMesh();
    for (int f = 0; f < 4; ++f) {
        const float x = 10.0f * float(f);
        // A base of twice the area and a height of 1 give each triangle exactly the wanted area.
        const auto v = addPoints(m, {{x, 0, 0}, {x + 2 * areas[f], 0, 0}, {x, 1, 0}});
        m.add_triangle(v[0], v[1], v[2]);
    }
    float scaled[4];
    for (int f = 0; f < 4; ++f)
        scaled[f] = (pmp::face_area(m, Face(f)) / pmp::surface_area(m)) * 4.0f;
    float probability[4];
    std::uint64_t alias[4] = {0, 0, 2, 0};
    // Entries 0 and 1 are small, 2 and 3 large, and the last one pushed is taken first. Entry 1
    // keeps 0.6 and borrows from 3, leaving 1.6 + 0.6 - 1 = 1.2; entry 0 then leaves 1.2 + 0.2 - 1
    // = 0.4.
    probability[1] = scaled[1], alias[1] = 3, scaled[3] = (scaled[3] + scaled[1]) - 1;
    probability[0] = scaled[0], alias[0] = 3, scaled[3] = (scaled[3] + scaled[0]) - 1;
    // The table below holds only if entry 3 really fell under 1, so rounding is ruled out first.
    ASSERT_LT(scaled[3], 1.0f);
    probability[3] = scaled[3], alias[3] = 2;
    probability[2] = 1;

    jc::Random random;
    std::vector<Vec3> points;
    const int n = 400;
    ASSERT_TRUE(jgeom::randomPointsOnFaces(mesh, n, points, random).ok());
    ASSERT_EQ(points.size(), size_t(n));
    std::mt19937 reference(5489);
    for (int k = 0; k < n; ++k) {
        const std::uint64_t i = reference() & 3u; // two bits hold 0 … 3: never drawn again
        const float u = drawFloat(reference);
        // Entry 2 has probability 1 and itself as alias, so it returns face 2 even when u rounds
        // up to 1.
        const Face f(pmp::IndexType(probability[i] > u ? i : alias[i]));
        float s = drawFloat(reference), t = drawFloat(reference);
        if (s + t > 1) {
            s = 1 - s;
            t = 1 - t;
        }
        const Halfedge h = m.halfedge(f);
        const Point p0 = m.position(m.from_vertex(h)), p1 = m.position(m.to_vertex(h)),
                    p2 = m.position(m.to_vertex(m.next_halfedge(h)));
        ASSERT_EQ(points[size_t(k)], Vec3(((p1 - p0) * s + p0) + (p2 - p0) * t)) << "point " << k;
    }
}

TEST(RandomPointsOnFaces, spreads_points_by_area)
{
    // Two separate triangles: areas 3 and 1, or both of zero area, which
    // makes every entry certain and the draws even.
    const struct {
        const char *name;
        std::vector<Point> first, second;
        float firstShare;
    } cases[] = {
        {"areas 3 and 1", {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}}, {{10, 0, 0}, {11, 0, 0}, {10, 2, 0}}, 0.75f},
        {"no area", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}}, 0.5f},
    };
    for (const auto &c : cases) {
        Mesh mesh;
        SurfaceMesh &m = mesh.pmpMesh();
        for (const auto *t : {&c.first, &c.second}) {
            const auto v = addPoints(m, *t);
            m.add_triangle(v[0], v[1], v[2]);
        }
        jc::Random random;
        std::vector<Vec3> points;
        const int n = 8000;
        ASSERT_TRUE(jgeom::randomPointsOnFaces(mesh, n, points, random).ok());
        int first = 0;
        // The first triangle ends at x = 3 or less and the second starts at 10, so x = 5 tells
        // them apart.
        for (const Vec3 &p : points)
            first += p[0] < 5.0f;
        EXPECT_NEAR(float(first) / n, c.firstShare, 0.02f) << c.name;
    }
}

TEST(FlipTextureCoordinates, mirror_corner_coordinates_and_leave_vertex_ones)
{
    Mesh mesh = box();
    SurfaceMesh &m = mesh.pmpMesh();
    auto tex = numberCorners(m);
    auto vtex = m.add_vertex_property<TexCoord>("v:tex", TexCoord(0.25f, 0.75f));
    // A copy is needed because tex refers to the mesh's own array, which the flips change in
    // place.
    const std::vector<TexCoord> before = tex.vector();
    mesh.aabb();

    jgeom::flipTextureCoordinatesVertically(mesh);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(tex.vector()[i], TexCoord(before[i][0], 1.0f - before[i][1]));
    jgeom::flipTextureCoordinatesVertically(mesh);
    // The vertical flip has now run twice, hence 1 - (1 - v) below: rounding may keep that from
    // being exactly v.
    jgeom::flipTextureCoordinatesHorizontally(mesh);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(tex.vector()[i], TexCoord(1.0f - before[i][0], 1.0f - (1.0f - before[i][1])));
    EXPECT_EQ(vtex[Vertex(0)], TexCoord(0.25f, 0.75f));
    // Flipping changes no position, so the cached box stays valid.
    EXPECT_TRUE(mesh.hasCachedAABB());

    // Without corner coordinates the flip has nothing to do and must not fall back to the vertex
    // ones.
    Mesh onlyVertexTex = box();
    onlyVertexTex.pmpMesh().add_vertex_property<TexCoord>("v:tex", TexCoord(0.25f, 0.75f));
    jgeom::flipTextureCoordinatesVertically(onlyVertexTex);
    EXPECT_EQ(onlyVertexTex.pmpMesh().get_vertex_property<TexCoord>("v:tex")[Vertex(3)], TexCoord(0.25f, 0.75f));
}

} // namespace
