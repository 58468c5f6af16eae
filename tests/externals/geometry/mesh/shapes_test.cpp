/*
 * Checks the generated primitive shapes, first together and then one by one. A shared table of
 * makers and expected counts drives the tests for element counts, outward orientation and texture
 * seams. The later tests pin down the vertex numbering, the corner at which a face starts and the
 * exact texture coordinates, walking each face with next_halfedge from its own halfedge. Positions
 * are mostly recomputed with the same float expressions and compared exactly.
 */
#include "externals/geometry/mesh/shapes.h"

#include "externals/geometry/pmp/algorithms/normals.h"
#include "tests/externals/geometry/mesh/mesh_function_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace mesh_function_fixtures;
using jgeom::Mesh;

constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

struct Shape {
    const char *name;
    // The flag asks for corner texture coordinates.
    std::function<Mesh(bool)> make;
    // Triangles and quads need not add up to faces: the cylinder with 6 segments has 8 faces, 6 of
    // them quads, and its two caps are hexagons.
    size_t vertices, faces, triangles, quads;
    bool closed;
};

std::vector<Shape> shapes()
{
    // The counts follow from the parameters. A 5 x 4 sphere has 3 rings of 5 vertices and 2 poles,
    // with 5 + 5 cap triangles and 2 bands of 5 quads. Icosphere 3 has 20 · 4 · 4 = 320 faces and
    // 320 / 2 + 2 = 162 vertices.
    return {
        {"uv sphere 5 x 4", [](bool t) { return jgeom::uvSphere(5, 4, t); }, 3 * 5 + 2, 20, 10, 10, true},
        {"uv sphere 3 x 2", [](bool t) { return jgeom::uvSphere(3, 2, t); }, 5, 6, 6, 0, true},
        {"icosahedron", [](bool t) { return jgeom::icosahedron(t); }, 12, 20, 20, 0, true},
        {"icosphere 3", [](bool t) { return jgeom::icosphere(3, t); }, 162, 320, 320, 0, true},
        {"cube", [](bool t) { return jgeom::cube(t); }, 8, 6, 0, 6, true},
        {"plane 3", [](bool t) { return jgeom::plane(3, t); }, 16, 9, 0, 9, false},
        {"cylinder 6", [](bool t) { return jgeom::cylinder(6, 1, 2, t); }, 12, 8, 0, 6, true},
        {"cone 5", [](bool t) { return jgeom::cone(5, 1, 2, t); }, 6, 6, 5, 0, true},
        {"torus 4 x 6", [](bool t) { return jgeom::torus(4, 6, 1, 0.25f, t); }, 24, 24, 0, 24, true},
        {"half torus 5 x 5", [](bool t) { return jgeom::halfTorus(5, 5, 1, 0.25f, t); }, 25, 22, 0, 20, true},
    };
}

TEST(Shapes, have_their_counts_and_only_corner_coordinates_with_the_flag)
{
    // The names in a fresh surface serve as the baseline, so a helper property that a generator
    // leaves behind makes the comparison fail.
    const auto plainNames = allPropertyNames(SurfaceMesh());
    for (const Shape &s : shapes()) {
        for (const bool tex : {false, true}) {
            const Mesh mesh = s.make(tex);
            const SurfaceMesh &m = mesh.pmpMesh();
            EXPECT_EQ(m.n_vertices(), s.vertices) << s.name;
            EXPECT_EQ(m.n_faces(), s.faces) << s.name;
            size_t triangles = 0, quads = 0;
            for (const Face f : m.faces()) {
                triangles += m.valence(f) == 3;
                quads += m.valence(f) == 4;
            }
            EXPECT_EQ(triangles, s.triangles) << s.name;
            EXPECT_EQ(quads, s.quads) << s.name;
            // One boundary edge is enough to make a shape open; in this table that is only the
            // plane.
            bool boundary = false;
            for (const pmp::Edge e : m.edges())
                boundary = boundary || m.is_boundary(e);
            EXPECT_EQ(boundary, !s.closed) << s.name;
            auto names = plainNames;
            if (tex)
                names.push_back("H h:tex");
            auto have = allPropertyNames(m);
            // Both lists are sorted because the order in which properties were added does not
            // matter here.
            std::sort(names.begin(), names.end());
            std::sort(have.begin(), have.end());
            EXPECT_EQ(have, names) << s.name << (tex ? " with" : " without") << " coordinates";
        }
    }
}

TEST(Shapes, closed_ones_face_outward)
{
    for (const Shape &s : shapes()) {
        // A torus face near the hole points towards the axis, so the test against the origin does
        // not hold for it. The substring search also leaves out the half torus.
        if (!s.closed || std::string(s.name).find("torus") != std::string::npos)
            continue;
        const Mesh mesh = s.make(false);
        const SurfaceMesh &m = mesh.pmpMesh();
        for (const Face f : m.faces()) {
            // The corners are summed without dividing by their number, since only the sign of the
            // dot product is used. It works because these shapes are convex around the origin.
            Point c(0, 0, 0);
            for (const Vertex v : m.vertices(f))
                c += m.position(v);
            EXPECT_GT(pmp::dot(pmp::face_normal(m, f), c), 0.0f) << s.name << " face " << f.idx();
        }
    }
}

TEST(Shapes, seams_keep_every_face_within_half_the_texture)
{
    for (const Shape &s : shapes()) {
        const Mesh mesh = s.make(true);
        const SurfaceMesh &m = mesh.pmpMesh();
        auto tex = m.get_halfedge_property<TexCoord>("h:tex");
        for (const Face f : m.faces()) {
            // The start values lie outside the range of the coordinates, so the first corner
            // replaces both.
            float lo = 2, hi = -2;
            for (const Halfedge h : m.halfedges(f)) {
                lo = std::min(lo, tex[h][0]);
                hi = std::max(hi, tex[h][0]);
            }
            // An unrepaired seam would span nearly the whole width: with 5 segments the last one
            // would run from 0.2 to 1 and not from 0.2 to 0. Round caps pass too, being at most 2
            // · 0.24 = 0.48 wide.
            EXPECT_LT(hi - lo, 0.5f) << s.name << " face " << f.idx();
        }
    }
}

TEST(UvSphere, orders_rings_from_the_top_pole_and_gives_caps_centred_pole_coordinates)
{
    const std::uint32_t w = 5, b = 4;
    const Mesh mesh = jgeom::uvSphere(w, b, true);
    const SurfaceMesh &m = mesh.pmpMesh();
    EXPECT_EQ(m.position(Vertex(0)), Point(0, 1, 0));
    EXPECT_EQ(m.position(Vertex(16)), Point(0, -1, 0));
    // Ring j starts at vertex 1 + (j - 1) · 5, so the three rings fill 1 to 15 and the bottom pole
    // is 16.
    for (std::uint32_t j = 1; j < b; ++j) {
        const float phi = (float(j) * pi) / float(b);
        for (std::uint32_t k = 0; k < w; ++k) {
            const float theta = (float(k) * twoPi) / float(w);
            EXPECT_EQ(m.position(Vertex(1 + (j - 1) * w + k)),
                Point(std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi)));
        }
    }
    // Face 0: top pole, ring 1 segment 1, ring 1 segment 0; face 1 the bottom cap.
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    const std::vector<Vertex> first = {Vertex(0), Vertex(2), Vertex(1)};
    // The pole takes the u in the middle of its segment: 0.9, between 1 and 0.8.
    const std::vector<TexCoord> firstTex = {
        {1.0f - 0.5f * (1.0f / w), 0}, {1.0f - 1.0f * (1.0f / w), 1.0f / b}, {1.0f, 1.0f / b}};
    Halfedge h = m.halfedge(Face(0));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m.to_vertex(h), first[c]);
        EXPECT_EQ(tex[h], firstTex[c]);
        h = m.next_halfedge(h);
    }
    // Top and bottom cap triangles alternate, so the top one of segment k is face 2k.
    EXPECT_EQ(m.to_vertex(m.halfedge(Face(1))), Vertex(16));
    // The last segment's corners at the seam take u = 0, in the caps and the
    // quads (faces after the 2w caps, w per band).
    const Face lastTop(2 * (w - 1));
    EXPECT_EQ(tex[cornerOf(m, lastTop, Vertex(1))][0], 0.0f);
    // With w = 5 the quads start at face 10 and the first band ends at face 14. Both faces touch
    // vertex 1, yet one sees u = 1 and the other u = 0, which is only possible because coordinates
    // are stored per corner.
    const Face lastQuad(2 * w + w - 1), firstQuad(2 * w);
    EXPECT_EQ(tex[cornerOf(m, lastQuad, Vertex(1))], TexCoord(0, 1.0f / b));
    EXPECT_EQ(tex[cornerOf(m, lastQuad, Vertex(1 + w))], TexCoord(0, 2.0f * (1.0f / b)));
    EXPECT_EQ(tex[cornerOf(m, firstQuad, Vertex(1))], TexCoord(1, 1.0f / b));
}

TEST(Icosphere, level_one_is_the_icosahedron_on_the_unit_sphere)
{
    const Mesh ico = jgeom::icosahedron(false), sphere = jgeom::icosphere(1, false);
    for (const Vertex v : ico.pmpMesh().vertices()) {
        const Point &p = ico.pmpMesh().position(v);
        const Point &q = sphere.pmpMesh().position(v);
        // Multiplying by the reciprocal length can differ in the last bit from dividing by the
        // length, and the comparison is exact.
        EXPECT_EQ(q, Point(p * (1.0f / std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]))));
    }
    for (const std::uint32_t level : {2u, 4u}) {
        const Mesh m = jgeom::icosphere(level, false);
        // Each level splits a triangle into four, so the shift grows by two bits: level 2 has 80
        // faces and level 4 has 1280.
        EXPECT_EQ(m.pmpMesh().n_faces(), size_t(20) << (2 * (level - 1)));
        for (const Vertex v : m.pmpMesh().vertices())
            EXPECT_NEAR(pmp::norm(m.pmpMesh().position(v)), 1.0f, 1e-6f);
    }
    // Level 0 gives the same 20 faces as level 1.
    EXPECT_EQ(jgeom::icosphere(0, false).pmpMesh().n_faces(), 20u);
}

TEST(Icosahedron, corner_coordinates_come_from_the_step_table)
{
    const Mesh mesh = jgeom::icosahedron(true);
    const SurfaceMesh &m = mesh.pmpMesh();
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    // Face 5 is (1, 10, 6) with steps (10, 2), (9, 1), (11, 1).
    const int steps[3][2] = {{10, 2}, {9, 1}, {11, 1}};
    const Vertex corners[3] = {Vertex(1), Vertex(10), Vertex(6)};
    Halfedge h = m.halfedge(Face(5));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m.to_vertex(h), corners[c]);
        // For the first corner this is u = 10 · 0.09091 = 0.9091 and v = 1 - 2 · 0.157461 =
        // 0.685078.
        EXPECT_EQ(tex[h], TexCoord(float(steps[c][0]) * 0.09091f, 1.0f - float(steps[c][1]) * 0.157461f));
        h = m.next_halfedge(h);
    }
}

TEST(Cube, starts_at_the_lower_corner_with_the_table_coordinates)
{
    const Mesh mesh = jgeom::cube(true);
    const SurfaceMesh &m = mesh.pmpMesh();
    EXPECT_EQ(m.position(Vertex(0)), Point(-1, -1, -1));
    // The upper corner is vertex 6 here, while in the box of the fixtures it is vertex 7; the two
    // numberings must not be mixed.
    EXPECT_EQ(m.position(Vertex(6)), Point(1, 1, 1));
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    // Quad 3: vertices 0, 1, 5, 4 with coordinates 6, 8, 9, 7.
    const TexCoord expected[4] = {{0.375f, 0.75f}, {0.375f, 1.0f}, {0.625f, 1.0f}, {0.625f, 0.75f}};
    const Vertex corners[4] = {Vertex(0), Vertex(1), Vertex(5), Vertex(4)};
    Halfedge h = m.halfedge(Face(3));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m.to_vertex(h), corners[c]);
        EXPECT_EQ(tex[h], expected[c]);
        h = m.next_halfedge(h);
    }
}

TEST(Plane, lies_in_y_zero_facing_up_with_the_corners_of_the_texture)
{
    const std::uint32_t n = 4;
    const Mesh mesh = jgeom::plane(n, true);
    const SurfaceMesh &m = mesh.pmpMesh();
    // The coordinates are built up by repeated addition, and x starts again at -1 in each row.
    // With n = 4 the step is 0.5 and row d begins at vertex 5d.
    float x = -1, z = -1;
    for (std::uint32_t d = 0; d <= n; ++d) {
        x = -1;
        for (std::uint32_t i = 0; i <= n; ++i) {
            EXPECT_EQ(m.position(Vertex(d * (n + 1) + i)), Point(x, 0, z));
            x += 2.0f / float(n);
        }
        z += 2.0f / float(n);
    }
    for (const Face f : m.faces()) {
        const pmp::Normal nf = pmp::face_normal(m, f);
        EXPECT_NEAR(nf[1], 1.0f, 1e-6f);
    }
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    // For n = 4 the four corners are vertex 0 in face 0, 4 in face 3, 20 in face 12 and 24 in face
    // 15.
    const struct {
        Face face;
        Vertex vertex;
        TexCoord uv;
    } corners[] = {{Face(0), Vertex(0), {0, 0}}, {Face(n - 1), Vertex(n), {1, 0}},
        {Face(n * (n - 1)), Vertex(n * (n + 1)), {0, 1}}, {Face(n * n - 1), Vertex((n + 1) * (n + 1) - 1), {1, 1}}};
    for (const auto &c : corners) {
        const TexCoord t = tex[cornerOf(m, c.face, c.vertex)];
        EXPECT_NEAR(t[0], c.uv[0], 1e-6f);
        EXPECT_NEAR(t[1], c.uv[1], 1e-6f);
    }
}

TEST(CylinderAndCone, put_their_caps_last_facing_out)
{
    const std::uint64_t n = 7;
    const Mesh cylinder = jgeom::cylinder(n, 0.5f, 3, false);
    const SurfaceMesh &c = cylinder.pmpMesh();
    // The n side quads come first, so face n is the top cap and face n + 1 the bottom one.
    EXPECT_EQ(c.valence(Face(n)), n);
    EXPECT_NEAR(pmp::face_normal(c, Face(n))[1], 1.0f, 1e-6f);
    EXPECT_NEAR(pmp::face_normal(c, Face(n + 1))[1], -1.0f, 1e-6f);
    // Vertices come in pairs, bottom then top, at the same angle: 2k lies at y = -1.5 and 2k + 1
    // at 1.5, half the height of 3.
    for (std::uint64_t k = 0; k < n; ++k) {
        const float a = (float(k) / float(n)) * twoPi;
        EXPECT_EQ(c.position(Vertex(2 * k)), Point(0.5f * std::cos(a), -1.5f, 0.5f * std::sin(a)));
        EXPECT_EQ(c.position(Vertex(2 * k + 1)), Point(0.5f * std::cos(a), 1.5f, 0.5f * std::sin(a)));
    }

    // Side quads run top i, top i+1, bottom i+1, bottom i; the last one
    // meets vertices 0 and 1 with u = 0.
    const Mesh textured = jgeom::cylinder(n, 0.5f, 3, true);
    const SurfaceMesh &t = textured.pmpMesh();
    auto side = t.get_halfedge_property<TexCoord>("h:tex");
    // The u coordinate falls by 1/7 per segment, so the last quad runs from 1/7 down to 0 and not
    // back to the 1 that quad 0 uses at the same vertices.
    const float du = 1.0f / float(n);
    const struct {
        Face face;
        Vertex corners[4];
        TexCoord uv[4];
    } quads[] = {
        {Face(0), {Vertex(1), Vertex(3), Vertex(2), Vertex(0)}, {{1, 0}, {1 - du, 0}, {1 - du, 0.5f}, {1, 0.5f}}},
        {Face(n - 1), {Vertex(2 * n - 1), Vertex(1), Vertex(0), Vertex(2 * n - 2)},
            {{1 - float(n - 1) * du, 0}, {0, 0}, {0, 0.5f}, {1 - float(n - 1) * du, 0.5f}}},
    };
    for (const auto &q : quads) {
        Halfedge h = t.halfedge(q.face);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(t.to_vertex(h), q.corners[c]) << "quad " << q.face.idx();
            EXPECT_EQ(side[h], q.uv[c]) << "quad " << q.face.idx() << " corner " << c;
            h = t.next_halfedge(h);
        }
    }
    // The top cap starts at the last top vertex, 13, and the bottom cap at vertex 0; the caps need
    // opposite directions to face away from each other.
    EXPECT_EQ(t.to_vertex(t.halfedge(Face(n))), Vertex(2 * n - 1));
    EXPECT_EQ(t.to_vertex(t.halfedge(Face(n + 1))), Vertex(0));

    const Mesh cone = jgeom::cone(n, 0.5f, 3, true);
    const SurfaceMesh &k = cone.pmpMesh();
    // The apex is stored after the n base vertices, so its index is n.
    EXPECT_EQ(k.position(Vertex(n)), Point(0, 1.5f, 0));
    EXPECT_EQ(k.valence(Face(n)), n);
    EXPECT_NEAR(pmp::face_normal(k, Face(n))[1], -1.0f, 1e-6f);
    auto tex = k.get_halfedge_property<TexCoord>("h:tex");
    // All the side triangles shown here meet at the apex, whose corner takes (0.25, 0.25); the
    // base cap is a disc of radius 0.24 around (0.75, 0.25).
    EXPECT_EQ(tex[cornerOf(k, Face(0), Vertex(n))], TexCoord(0.25f, 0.25f));
    EXPECT_EQ(tex[cornerOf(k, Face(n), Vertex(0))], TexCoord(0.75f + 0.24f, 0.25f));
    // Two segments cannot enclose a volume; the count is raised to 3, which gives 6 vertices.
    EXPECT_EQ(jgeom::cylinder(2, 1, 1, false).pmpMesh().n_vertices(), 6u);
}

TEST(Torus, starts_on_the_inner_ring_and_repairs_its_seams)
{
    const std::uint32_t b = 4, mRing = 6;
    const float radius = 1, thickness = 0.25f;
    const Mesh mesh = jgeom::torus(b, mRing, radius, thickness, true);
    const SurfaceMesh &m = mesh.pmpMesh();
    const Point p0 = m.position(Vertex(0));
    EXPECT_NEAR(p0[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p0[1], 0.0f, 1e-6f);
    // The tube starts on the side nearest the axis, at 1 - 0.25 = 0.75. These checks allow a
    // tolerance because the sine of a float pi is not exactly 0.
    EXPECT_NEAR(p0[2], radius - thickness, 1e-6f);
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    // The last column's face of row 0 (face m - 1) meets column 0 with u = 1,
    // the last row's faces meet ring 0 with v = 0.
    EXPECT_EQ(tex[cornerOf(m, Face(mRing - 1), Vertex(0))], TexCoord(1, 1));
    // Row 3 starts at face 18 and wraps round to ring 0. Vertex 0 thus carries (1, 1), (0, 0) and
    // (0, 1) in three different faces.
    EXPECT_EQ(tex[cornerOf(m, Face((b - 1) * mRing), Vertex(0))], TexCoord(0, 0));
    EXPECT_EQ(tex[cornerOf(m, Face(0), Vertex(0))], TexCoord(0, 1));
}

TEST(HalfTorus, runs_half_a_ring_closed_by_its_two_end_faces)
{
    const std::uint32_t b = 4, mHalf = 3;
    const float radius = 1, thickness = 0.25f;
    const Mesh mesh = jgeom::halfTorus(b, mHalf, radius, thickness, true);
    const SurfaceMesh &m = mesh.pmpMesh();
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    // Adding pi puts row 0 on the inner side of the tube, where the cosine is -1.
    auto phiOf = [&](std::uint32_t i) { return (float(i) / float(b)) * twoPi + pi; };
    for (std::uint32_t i = 0; i < b; ++i) {
        for (std::uint32_t j = 0; j < mHalf; ++j) {
            // The tube angle divides by b because the tube closes on itself, while the ring angle
            // divides by mHalf - 1 so that the last column lands exactly on pi. With 3 columns the
            // angles are 0, pi/2 and pi.
            const float phi = phiOf(i), theta = (float(j) / float(mHalf - 1)) * pi;
            const float ring = radius + thickness * std::cos(phi);
            EXPECT_EQ(m.position(Vertex(i * mHalf + j)),
                Point(ring * std::sin(theta), thickness * std::sin(phi), ring * std::cos(theta)));
        }
    }

    // Side quads: no wrap along the ring; the last row meets ring 0 with v = 0.
    const float du = 1.0f / float(2 * mHalf - 2), dv = 1.0f / float(b);
    // Here u covers only the upper half of the texture: the columns get 0.5, 0.75 and 1. The lower
    // half is left to the two end caps.
    auto sideUv = [&](std::uint32_t i, std::uint32_t j) { return TexCoord(float(j) * du + 0.5f, 1 - float(i) * dv); };
    const struct {
        Face face;
        // Grid position of each corner in walking order; row r and column c name vertex 3r + c.
        std::uint32_t rows[4], cols[4];
        bool lastRow;
    } quads[] = {
        {Face(0), {0, 0, 1, 1}, {0, 1, 1, 0}, false},
        {Face(1), {0, 0, 1, 1}, {1, 2, 2, 1}, false},
        {Face((b - 1) * (mHalf - 1)), {b - 1, b - 1, 0, 0}, {0, 1, 1, 0}, true},
    };
    for (const auto &q : quads) {
        Halfedge h = m.halfedge(q.face);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(m.to_vertex(h), Vertex(q.rows[c] * mHalf + q.cols[c])) << "quad " << q.face.idx();
            TexCoord uv = sideUv(q.rows[c], q.cols[c]);
            // sideUv gives v = 1 for row 0, but the last row reaches that ring from v = 0.25 and
            // has to end at 0.
            if (q.lastRow && q.rows[c] == 0)
                uv[1] = 0;
            EXPECT_EQ(tex[h], uv) << "quad " << q.face.idx() << " corner " << c;
            h = m.next_halfedge(h);
        }
    }

    // The end at the first column in ring order, the one at the last column
    // in reverse, each with its own cap coordinates.
    const Face first(b * (mHalf - 1)), second(b * (mHalf - 1) + 1);
    // The 4 · 2 = 8 side quads come first, so the ends are faces 8 and 9 and nothing follows them.
    // Both ends lie in the plane x = 0, since the sine of the ring angle is 0 at either end.
    ASSERT_EQ(m.n_faces(), size_t(second.idx()) + 1);
    Halfedge h = m.halfedge(first);
    // Walks column 0 in row order, through vertices 0, 3, 6 and 9, with coordinates on a circle
    // around (0.25, 0.25).
    for (std::uint32_t i = 0; i < b; ++i, h = m.next_halfedge(h)) {
        EXPECT_EQ(m.to_vertex(h), Vertex(i * mHalf));
        const float phi = phiOf(i);
        EXPECT_EQ(tex[h], TexCoord(0.25f + 0.24f * std::cos(phi), 0.25f - 0.24f * std::sin(phi))) << "first end " << i;
    }
    h = m.halfedge(second);
    for (std::uint32_t k = 0; k < b; ++k, h = m.next_halfedge(h)) {
        // Rows run 3, 2, 1, 0 here, which visits vertices 11, 8, 5 and 2. The reversal is what
        // turns this end the same way as the first; its circle is centred on (0.25, 0.75).
        const std::uint32_t i = b - 1 - k;
        EXPECT_EQ(m.to_vertex(h), Vertex(i * mHalf + mHalf - 1));
        const float phi = phiOf(i);
        EXPECT_EQ(tex[h], TexCoord(0.25f - 0.24f * std::cos(phi), 0.75f - 0.24f * std::sin(phi))) << "second end " << i;
    }
    // Both ends face away from the half ring: the ring starts at +z and bends towards +x.
    EXPECT_LT(pmp::face_normal(m, first)[0], -0.99f);
    EXPECT_LT(pmp::face_normal(m, second)[0], -0.99f);
}

} // namespace
