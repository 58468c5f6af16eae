/*
 * Checks the mesh deformers against results worked out by hand on small shapes: face and vertex
 * counts, positions, texture coordinates and which caches survive. Each test builds its own mesh,
 * deforms it in place and compares it with expected values or with a copy of the positions taken
 * earlier, so no test depends on another. Many checks address vertices by index and so rely on the
 * order in which the builders add them. Cache tests first call aabb() or bvh() to fill the cache,
 * since one that was never filled couldn't show whether the deformer dropped it.
 */
#include "externals/geometry/mesh/deformers.h"

#include "tests/externals/geometry/mesh/mesh_function_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using namespace mesh_function_fixtures;
using jc::Vec3;
using jgeom::Mesh;

// A closed tetrahedron, faces outward.
Mesh tetrahedron()
{
    Mesh mesh;
    SurfaceMesh &m = mesh.pmpMesh();
    const auto v = addPoints(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // The winding sets the normal: (v0, v2, v1) gives (0, 0, -1), out of the bottom. The order of
    // the faces matters too, as the dimple test finds the centre of face 0 at vertex 4 and that of
    // face 3 at vertex 7.
    m.add_triangle(v[0], v[2], v[1]);
    m.add_triangle(v[0], v[1], v[3]);
    m.add_triangle(v[0], v[3], v[2]);
    m.add_triangle(v[1], v[2], v[3]);
    return mesh;
}

// Returns copies, so the list keeps the state before an in-place deformation. Entry i matches
// entry i of a later call as long as the deformer neither adds nor removes vertices.
std::vector<Point> positions(const Mesh &mesh)
{
    std::vector<Point> p;
    for (const Vertex v : mesh.pmpMesh().vertices())
        p.push_back(mesh.pmpMesh().position(v));
    return p;
}

// The tolerance applies to each component by itself, not to the distance between the points.
void expectNear(const Point &a, const Point &b, float tolerance, const std::string &what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << what << " component " << i;
}

// New vertices are one for each edge and, except in triangles, one for each face. Quad: 4 + 4 + 1
// = 9; box: 8 + 12 + 6 = 26, with 6 · 4 = 24 faces. A triangle gets no centre: 3 + 3 = 6.
TEST(SimpleSubdivide, one_level_cuts_triangles_into_four_and_other_faces_into_quads)
{
    const struct {
        const char *name;
        Mesh mesh;
        size_t faces, vertices, valence;
    } cases[] = {
        {"triangle", polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 4, 6, 3},
        {"quad", polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 4, 9, 4},
        {"pentagon", polygon(regularPolygon(5)), 5, 11, 4},
        {"box", box(), 24, 26, 4},
    };
    for (const auto &c : cases) {
        Mesh mesh = c.mesh;
        jgeom::simpleSubdivide(mesh, 1);
        const SurfaceMesh &m = mesh.pmpMesh();
        EXPECT_EQ(m.n_faces(), c.faces) << c.name;
        EXPECT_EQ(m.n_vertices(), c.vertices) << c.name;
        for (const Face f : m.faces())
            EXPECT_EQ(m.valence(f), c.valence) << c.name;
    }
}

TEST(SimpleSubdivide, midpoints_and_centres_take_the_means_of_the_face_coordinates)
{
    for (const int corners : {3, 4, 5}) {
        Mesh mesh = polygon(regularPolygon(corners));
        SurfaceMesh &m = mesh.pmpMesh();
        auto tex = numberCorners(m);
        std::vector<Point> original;
        std::vector<TexCoord> originalTex;
        TexCoord mean(0, 0);
        // Corners are recorded in order round the face, so entries i and i + 1 are the two ends of
        // an edge. This has to happen before the split, which changes what Face(0) is.
        for (const Halfedge h : m.halfedges(Face(0))) {
            original.push_back(m.position(m.to_vertex(h)));
            originalTex.push_back(tex[h]);
            mean += tex[h];
        }
        mean = mean / float(corners);

        jgeom::simpleSubdivide(mesh, 1);
        for (const Face f : m.faces()) {
            for (const Halfedge h : m.halfedges(f)) {
                const Point p = m.position(m.to_vertex(h));
                // Each new corner is recognised by its position: an original corner, else the
                // midpoint of an edge, else the centre. The -1 stands for "not matched yet" and
                // works because the numbered coordinates aren't negative.
                TexCoord expected(-1, -1);
                for (int i = 0; i < corners; ++i) {
                    const int j = (i + 1) % corners;
                    if (p == original[i])
                        expected = originalTex[i];
                    else if (pmp::norm(Point(p - (original[i] + original[j]) * 0.5f)) < 1e-6f)
                        expected = (originalTex[i] + originalTex[j]) * 0.5f;
                }
                if (expected[0] < 0) // the centre
                    expected = mean;
                EXPECT_NEAR(tex[h][0], expected[0], 1e-6f) << corners << " corners, face " << f.idx();
                EXPECT_NEAR(tex[h][1], expected[1], 1e-6f) << corners << " corners, face " << f.idx();
            }
        }
    }
}

TEST(SimpleSubdivide, marks_only_the_hierarchy_stale_and_nothing_for_no_level)
{
    Mesh mesh = box();
    mesh.aabb();
    mesh.bvh();
    jgeom::simpleSubdivide(mesh, 0);
    EXPECT_EQ(mesh.pmpMesh().n_faces(), 6u);
    EXPECT_TRUE(mesh.hasCachedAABB());
    EXPECT_TRUE(mesh.hasCachedBVH());

    jgeom::simpleSubdivide(mesh, 2);
    // 6 → 24 → 96 faces. The bounding box stays valid because midpoints and centres lie inside it,
    // whereas the hierarchy refers to faces that have been split.
    EXPECT_EQ(mesh.pmpMesh().n_faces(), 96u);
    EXPECT_TRUE(mesh.hasCachedAABB());
    EXPECT_FALSE(mesh.hasCachedBVH());
}

TEST(SimpleSubdivide, stops_on_the_cancel_flag_before_the_next_split)
{
    Mesh mesh = box();
    // Set before the call, so the very first split must already see it; the counts below are those
    // of the untouched box.
    mesh.pmpMesh().cancel_requested = true;
    try {
        jgeom::simpleSubdivide(mesh, 1);
        FAIL() << "no exception";
    } catch (const pmp::MeshOperationInterrupted &e) {
        EXPECT_STREQ(e.what(), "Mesh operation canceled.");
    }
    EXPECT_EQ(mesh.pmpMesh().n_vertices(), 8u);
    EXPECT_EQ(mesh.pmpMesh().n_edges(), 12u);
}

// Each triangle becomes three round its new centre: 4 · 3 = 12 faces and 4 + 4 = 8 vertices. An
// offset of 0 still splits the faces and leaves the centres in their planes.
TEST(Dimples, raises_a_centre_on_every_face_along_its_normal)
{
    for (const float offset : {0.0f, 0.5f}) {
        Mesh mesh = tetrahedron();
        mesh.aabb();
        jgeom::dimples(mesh, offset);
        const SurfaceMesh &m = mesh.pmpMesh();
        EXPECT_EQ(m.n_faces(), 12u);
        EXPECT_EQ(m.n_vertices(), 8u);
        // Dropped for offset 0 as well, where no vertex leaves the old box.
        EXPECT_FALSE(mesh.hasCachedAABB());
        // The slanted face's centre (1/3, 1/3, 1/3) moves along (1, 1, 1)/√3.
        const float s = offset / std::sqrt(3.0f);
        expectNear(m.position(Vertex(7)), Point(1.0f / 3 + s, 1.0f / 3 + s, 1.0f / 3 + s), 1e-6f, "centre");
        expectNear(m.position(Vertex(4)), Point(1.0f / 3, 1.0f / 3, -offset), 1e-6f, "bottom centre");
    }
}

// Without rotation the wave runs along x, and x = 0.25 at frequency 1 is a quarter period, where
// the sine is 1. A falloff of 0 means none. For 0.5 the vertex lies beyond it, at r = √0.3125 ≈
// 0.56, so it doesn't move.
TEST(Waves, displace_along_the_direction_by_a_sine)
{
    const struct {
        const char *name;
        Vec3 direction;
        float amplitude, falloff;
        float expectedRise; // of the vertex (0.25, 0, 0.5): r² = 0.3125 from the axis
    } cases[] = {
        {"unit direction", {0, 1, 0}, 1, 0, 1},
        {"the direction's length scales", {0, 2, 0}, 1, 0, 2},
        {"no amplitude", {0, 1, 0}, 0, 0, 0},
        {"within the falloff", {0, 1, 0}, 1, 1, 1 - 0.3125f},
        {"beyond the falloff distance", {0, 1, 0}, 1, 0.5f, 0},
    };
    for (const auto &c : cases) {
        Mesh mesh = polygon({{0.25f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.25f, 0, -0.5f}});
        jgeom::waves(mesh, c.direction, 1, c.amplitude, 0, c.falloff, false, Vec3(0, 0, 0), 0);
        const Point p = mesh.pmpMesh().position(Vertex(0));
        EXPECT_NEAR(p[1], c.expectedRise, 1e-6f) << c.name;
        // Compared exactly: the displacement runs along y alone, so x must not pick up even a
        // rounding error.
        EXPECT_EQ(p[0], 0.25f) << c.name;
    }
}

TEST(Waves, take_their_coordinate_from_the_turned_row_or_the_distance_from_the_axis)
{
    // Frequency 1: a coordinate of 0.25 gives the full rise, one of 0.5 or 1 none.
    const struct {
        const char *name;
        Vec3 direction, center;
        bool radial;
        float rotation;
        Point vertex;
        float expectedRise; // along the direction
    } cases[] = {
        {"a quarter turn about z runs the wave along +y", {0, 0, 1}, {0, 0, 0}, false, 3.1415927f / 2, {0.5f, 0.25f, 0}, 1},
        {"the turned row ignores the centre", {0, 0, 1}, {0, 0.25f, 0}, false, 3.1415927f / 2, {0.5f, 0.25f, 0}, 1},
        {"radial: the distance from the axis", {0, 1, 0}, {0, 0, 0}, true, 0, {0, 0, 0.25f}, 1},
        {"radial: the axis runs through the centre", {0, 1, 0}, {1, 5, 0}, true, 0, {1, 0, 0.25f}, 1},
        {"radial: on the axis", {0, 1, 0}, {1, 5, 0}, true, 0, {1, 0, 0}, 0},
    };
    for (const auto &c : cases) {
        // The other two points only complete the face; just vertex 0 is checked.
        Mesh mesh = polygon({c.vertex, {3, 3, 3}, {3, 4, 5}});
        jgeom::waves(mesh, c.direction, 1, 1, 0, 0, c.radial, c.center, c.rotation);
        const Point moved = mesh.pmpMesh().position(Vertex(0));
        expectNear(moved, c.vertex + c.direction * c.expectedRise, 1e-6f, c.name);
    }
}

TEST(Waves, a_zero_direction_moves_nothing)
{
    Mesh mesh = box();
    const auto before = positions(mesh);
    jgeom::waves(mesh, Vec3(0, 0, 0), 1, 1, 0, 0, false, std::nullopt, 0.5f);
    // Exact comparison also catches a division by the zero length: a NaN equals nothing, not even
    // itself.
    EXPECT_EQ(positions(mesh), before);
}

TEST(Twist, turns_the_end_section_by_the_angle_and_the_start_not_at_all)
{
    // Box from -0.5 to 0.5; corners on the end face turn, those on the start face stay.
    const struct {
        const char *name;
        void (*twist)(Mesh &, float);
        int axis;     // along which the twist runs
        float endAt;  // the end face's coordinate on that axis
    } cases[] = {
        {"x", jgeom::twistX, 0, 0.5f},
        {"y", jgeom::twistY, 1, 0.5f},
        {"z runs from +z to -z", jgeom::twistZ, 2, -0.5f},
    };
    for (const auto &c : cases) {
        Mesh mesh = box();
        const auto before = positions(mesh);
        c.twist(mesh, 90);
        const auto after = positions(mesh);
        for (size_t i = 0; i < before.size(); ++i) {
            const Point &p = before[i];
            // An exact float test is enough here, as the corners sit at ±0.5, which floats hold
            // without rounding.
            if (p[c.axis] != c.endAt) {
                expectNear(after[i], p, 1e-6f, std::string(c.name) + " start");
                continue;
            }
            // A quarter turn about the unit axis n: q → n × q (q ⟂ n here).
            Vec3 n(0, 0, 0);
            n[c.axis] = c.endAt > 0 ? 1.0f : -1.0f;
            Vec3 q = p;
            // Removes the part along the axis so that the cross product alone gives the quarter
            // turn; the part is put back below. For y, corner (0.5, 0.5, 0.5) has q = (0.5, 0,
            // 0.5) and lands on (0.5, 0.5, -0.5).
            q[c.axis] = 0;
            Point expected = pmp::cross(n, q);
            expected[c.axis] = p[c.axis];
            expectNear(after[i], expected, 1e-6f, std::string(c.name) + " end");
        }
    }
}

TEST(Twist, about_a_custom_axis_runs_the_box_diameter_through_its_centre)
{
    // Box from -0.5 to 0.5, axis +y: the twist runs from y = -√3/2 to √3/2,
    // so every corner turns by the share of that length below it.
    Mesh mesh = box();
    const auto before = positions(mesh);
    jgeom::twist(mesh, Vec3(0, 1, 0), 90);
    const auto after = positions(mesh);
    const float half = std::sqrt(3.0f) * 0.5f;
    for (size_t i = 0; i < before.size(); ++i) {
        const Point &p = before[i];
        // For y = 0.5 the share is (0.5 + 0.866) / 1.732 ≈ 0.789, a turn of about 71°; for y =
        // -0.5 it is about 0.211, or 19°. No corner stays still, unlike with twistY.
        const float a = ((p[1] + half) / (2 * half)) * 90 * 0.017453292f;
        // Counter-clockwise seen from +y.
        const Point expected(p[0] * std::cos(a) + p[2] * std::sin(a), p[1], p[2] * std::cos(a) - p[0] * std::sin(a));
        expectNear(after[i], expected, 1e-6f, "corner " + std::to_string(i));
    }
}

TEST(Twist, leaves_positions_for_no_angle_or_no_axis)
{
    Mesh mesh = box();
    const auto before = positions(mesh);
    jgeom::twist(mesh, Vec3(0, 0, -1), Vec3(0, 0, 1), 0);
    for (size_t i = 0; i < before.size(); ++i)
        expectNear(positions(mesh)[i], before[i], 1e-7f, "no angle");
    // Start and end coincide, so there is no axis to turn about. The same mesh goes through all
    // three calls, so the exact comparison also needs the first one to have left no rounding
    // behind.
    jgeom::twist(mesh, Vec3(1, 1, 1), Vec3(1, 1, 1), 90);
    EXPECT_EQ(positions(mesh), before);
    jgeom::twist(mesh, Vec3(0, 1, 0), 0);
    for (size_t i = 0; i < before.size(); ++i)
        expectNear(positions(mesh)[i], before[i], 1e-7f, "custom axis");
}

TEST(Normalize, centres_the_box_and_scales_its_largest_extent_to_two)
{
    Mesh mesh = box();
    for (const Vertex v : mesh.pmpMesh().vertices()) {
        Point &p = mesh.pmpMesh().position(v);
        // Stretches the box to 0..4 by 0..2 by 0..2. Its centre is then (2, 1, 1) and the scale 2
        // / 4 = 0.5, which gives ±1, ±0.5 and ±0.5.
        p = Point((p[0] + 0.5f) * 4, (p[1] + 0.5f) * 2, (p[2] + 0.5f) * 2);
    }
    // Writing through the position reference doesn't tell the mesh, so its caches have to be
    // marked stale by hand before normalize uses the box.
    mesh.markDirty();
    jgeom::normalize(mesh);
    const jc::AABB box = mesh.aabb();
    EXPECT_EQ(box.minX, -1.0f);
    EXPECT_EQ(box.minY, -0.5f);
    EXPECT_EQ(box.minZ, -0.5f);
    EXPECT_EQ(box.maxX, 1.0f);
    EXPECT_EQ(box.maxY, 0.5f);
    EXPECT_EQ(box.maxZ, 0.5f);
}

// A single point has no extent, so a scale of 2 / 0 would not be finite. The point isn't centred
// either.
TEST(Normalize, leaves_a_single_point_where_it_is)
{
    Mesh mesh;
    mesh.pmpMesh().add_vertex(Point(3, 4, 5));
    jgeom::normalize(mesh);
    EXPECT_EQ(mesh.pmpMesh().position(Vertex(0)), Point(3, 4, 5));
}

} // namespace
