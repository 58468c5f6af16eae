/*
 * Checks normals from the single vector up to whole meshes: normalization, face normals,
 * angle-weighted vertex normals, corner normals that depend on a crease angle, and the bulk
 * functions that store results as mesh properties. Expected values come from shapes whose normals
 * are known by symmetry, or from the simpler functions tested earlier, so a fault in face_normal
 * also shows up in the vertex and corner tests. Degenerate or missing faces are expected to give
 * the zero vector and not NaN.
 */
#include "externals/geometry/pmp/algorithms/normals.h"

#include "../mesh_fixtures.h"

#include <cmath>
#include <limits>

namespace {

using namespace mesh_fixtures;
using pmp::Normal;

// For normals put together from several faces; results that must be exact are compared with
// EXPECT_EQ instead.
constexpr float eps = 1e-6f;

void expect_near(const Normal &n, const Normal &expected, const char *what = "")
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(n[i], expected[i], eps) << what << " component " << i;
}

TEST(Normalize, StrictSmallestNormalGuard)
{
    const float tiny = std::numeric_limits<float>::min();
    EXPECT_EQ(pmp::normalize(Normal(tiny, 0, 0)), Normal(0, 0, 0)) << "exactly 2^-126 gives zero";
    EXPECT_EQ(pmp::normalize(Normal(0, 0, 0)), Normal(0, 0, 0));
    // The expected values multiply by the reciprocal length 1/5, as an exact comparison has to
    // follow the same float rounding.
    EXPECT_EQ(pmp::normalize(Normal(0, 3, 4)), Normal(0, 3 * (1.0f / 5), 4 * (1.0f / 5)));
}

TEST(FaceNormal, TrianglesAndPolygons)
{
    SurfaceMesh t = one_triangle();
    EXPECT_EQ(pmp::face_normal(t, Face(0)), Normal(0, 0, 1));
    SurfaceMesh r;
    auto v = add_points(r, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The same three points in the opposite order: the winding alone decides the side the normal
    // points to.
    r.add_triangle(v[0], v[2], v[1]);
    EXPECT_EQ(pmp::face_normal(r, Face(0)), Normal(0, 0, -1));

    EXPECT_EQ(pmp::face_normal(unit_quad(), Face(0)), Normal(0, 0, 1));

    SurfaceMesh line;
    auto w = add_points(line, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    // Collinear points have a zero cross product, which the guard in normalize turns into a zero
    // normal.
    line.add_triangle(w[0], w[1], w[2]);
    EXPECT_EQ(pmp::face_normal(line, Face(0)), Normal(0, 0, 0));

    // The cube's quads point out of it.
    SurfaceMesh c = cube_quads();
    expect_near(pmp::face_normal(c, Face(0)), Normal(0, 0, -1));
    expect_near(pmp::face_normal(c, Face(1)), Normal(0, 0, 1));
}

TEST(VertexNormal, AngleWeighted)
{
    SurfaceMesh p = pyramid(0.7f);
    // The side faces lean evenly around the apex, so their horizontal parts cancel and only +z is
    // left.
    expect_near(pmp::vertex_normal(p, Vertex(0)), Normal(0, 0, 1), "apex");

    SurfaceMesh lone;
    // Without faces there is nothing to sum up, and the result is zero.
    EXPECT_EQ(pmp::vertex_normal(lone, lone.add_vertex(Point(1, 1, 1))), Normal(0, 0, 0));

    SurfaceMesh flat;
    auto w = add_points(flat, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    flat.add_triangle(w[0], w[1], w[2]);
    flat.add_triangle(w[0], w[2], w[3]);
    EXPECT_EQ(pmp::vertex_normal(flat, w[0]), Normal(0, 0, 0)) << "every face degenerate";

    // Two faces at the vertex with equal angles (90° each) but areas 1:100
    // weigh the same: the normal bisects them.
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 10}});
    m.add_triangle(v[0], v[1], v[2]); // normal +z, angle 90°
    m.add_triangle(v[0], v[3], v[1]); // normal +y... (0,0,10)x... in the xz plane
    const Normal n = pmp::vertex_normal(m, v[0]);
    const Normal n0 = pmp::face_normal(m, Face(0));
    const Normal n1 = pmp::face_normal(m, Face(1));
    // Equal angles give about (0, 0.707, 0.707). Weighting by the areas, 0.5 and 5, would tilt the
    // normal towards +y, to about (0, 0.995, 0.1).
    expect_near(n, pmp::normalize(Normal(n0 + n1)), "bisector");
}

TEST(CornerNormal, CubeCornersByCreaseAngle)
{
    SurfaceMesh c = cube_quads();
    for (auto h : c.halfedges()) {
        const Normal own = pmp::face_normal(c, c.face(h));
        // The angle is in radians. Neighbouring cube faces differ by pi/2, about 1.57, so 0.5
        // shuts them out and 2.0 further down lets them in.
        expect_near(pmp::corner_normal(c, h, 0.5f), own, "sharp crease keeps the face's normal");
        const Point corner = c.position(c.to_vertex(h));
        // Maps the coordinates 0 and 1 to -1 and 1, the direction from the cube's centre to the
        // corner: (1, 0, 1) gives (1, -1, 1) before normalizing.
        const Normal diagonal = pmp::normalize(Normal(corner[0] * 2 - 1, corner[1] * 2 - 1, corner[2] * 2 - 1));
        expect_near(pmp::corner_normal(c, h, 2.0f), diagonal, "wide crease averages the three faces");
    }
}

TEST(CornerNormal, ThresholdsAndBoundary)
{
    SurfaceMesh p = pyramid(1);
    // A corner is named by the halfedge that runs into its vertex, so this one stands for the apex
    // corner of its face.
    const Halfedge into_apex = p.find_halfedge(Vertex(1), Vertex(0));
    const Normal face = pmp::face_normal(p, p.face(into_apex));
    const Normal vertex = pmp::vertex_normal(p, Vertex(0));
    expect_near(pmp::corner_normal(p, into_apex, 0.005f), face, "below 0.01");
    expect_near(pmp::corner_normal(p, into_apex, 180.0f), vertex, "above 179");
    // Past pi but not past 179: the crease path with cos(4) < 0 takes every
    // face whose normal is within that of this one.
    expect_near(pmp::corner_normal(p, into_apex, 4.0f), pmp::corner_normal(p, into_apex, 3.0f), "crease path up to 179");

    // The rim halfedge running into a base corner has no face.
    const Halfedge boundary = p.find_halfedge(Vertex(2), Vertex(1));
    ASSERT_TRUE(p.is_boundary(boundary));
    // 179 itself still takes the crease path, which needs a face to compare with and gives zero
    // without one. Only a value above 179 goes to the vertex normal, which does not depend on the
    // halfedge's face.
    for (float crease : {0.005f, 0.5f, 2.0f, 4.0f, 179.0f})
        EXPECT_EQ(pmp::corner_normal(p, boundary, crease), Normal(0, 0, 0)) << crease;
    expect_near(pmp::corner_normal(p, boundary, 179.5f), pmp::vertex_normal(p, Vertex(1)));
}

TEST(CornerNormal, LowerThresholdIsComparedInDouble)
{
    // Two corners of this quad share a position: the crease path finds no
    // angle there and gives zero, the face path the quad's normal.
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}});
    m.add_quad(v[0], v[1], v[2], v[3]);
    // The halfedge has zero length, so the angle at its end is undefined. That makes the result
    // tell which path was taken.
    const Halfedge h = m.find_halfedge(v[2], v[3]);
    EXPECT_EQ(pmp::corner_normal(m, h, 0.02f), Normal(0, 0, 0));
    // The float 0.01f is about 0.00999999978. Compared as a double it lies below 0.01 and takes
    // the face path; compared as floats the two would be equal and the result zero.
    EXPECT_EQ(pmp::corner_normal(m, h, 0.01f), Normal(0, 0, 1)) << "float 0.01 is below double 0.01";
}

TEST(BulkNormals, FillExistingElementsOnly)
{
    SurfaceMesh m = tetrahedron();
    // The property must not exist beforehand, so that finding it later shows that the bulk call
    // created it.
    EXPECT_FALSE(m.has_vertex_property("v:normal"));
    pmp::vertex_normals(m);
    pmp::face_normals(m);
    auto vn = m.get_vertex_property<Normal>("v:normal");
    auto fn = m.get_face_property<Normal>("f:normal");
    ASSERT_TRUE(vn);
    ASSERT_TRUE(fn);
    for (auto v : m.vertices())
        EXPECT_EQ(vn[v], pmp::vertex_normal(m, v));
    for (auto f : m.faces())
        EXPECT_EQ(fn[f], pmp::face_normal(m, f));

    // Deleted elements keep what they had.
    SurfaceMesh g = grid_with_hole();
    auto gvn = g.vertex_property<Normal>("v:normal", Normal(0, 0, 0));
    // (7, 7, 7) is not of unit length, so no computed normal can be mistaken for it.
    for (auto v : g.vertices())
        gvn[v] = Normal(7, 7, 7);
    g.delete_vertex(Vertex(0));
    pmp::vertex_normals(g);
    EXPECT_EQ(gvn[Vertex(0)], Normal(7, 7, 7));
    EXPECT_EQ(gvn[Vertex(1)], Normal(0, 0, 1));
}

TEST(BulkNormals, PropertyOfAnotherTypeIsRefusedAndKept)
{
    SurfaceMesh m = tetrahedron();
    auto vf = m.add_vertex_property<float>("v:normal", 3.0f);
    auto ff = m.add_face_property<int>("f:normal", 4);
    try {
        pmp::vertex_normals(m);
        ADD_FAILURE();
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "vertex_normals: Property v:normal has another type.");
    }
    try {
        pmp::face_normals(m);
        ADD_FAILURE();
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "face_normals: Property f:normal has another type.");
    }
    // The refusal must come before any write: the old properties keep both their type and the
    // values they were created with.
    EXPECT_EQ(vf[Vertex(2)], 3.0f);
    EXPECT_EQ(ff[Face(1)], 4);
}

} // namespace
