#include "externals/geometry/pmp/algorithms/triangulation.h"

#include "../mesh_fixtures.h"
#include "algorithm_fixtures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace mesh_fixtures;
using algorithm_fixtures::icosahedron;
using pmp::TexCoord;

float doubled_area_squared(const Point &a, const Point &b, const Point &c)
{
    return pmp::sqrnorm(pmp::cross(Point(b - a), Point(c - a)));
}

// The weights of every triangulation of the polygon p[i..k], listed one by
// one (Catalan many), independent of the dynamic programme.
std::vector<float> all_triangulation_weights(const std::vector<Point> &p, int i, int k)
{
    if (k - i < 2)
        return {0.0f};
    std::vector<float> all;
    for (int m = i + 1; m < k; ++m)
        for (const float left : all_triangulation_weights(p, i, m))
            for (const float right : all_triangulation_weights(p, m, k))
                all.push_back(left + doubled_area_squared(p[i], p[m], p[k]) + right);
    return all;
}

float mesh_weight(const SurfaceMesh &m)
{
    float sum = 0;
    for (const Face f : m.faces()) {
        std::vector<Point> c;
        for (const Vertex v : m.vertices(f))
            c.push_back(m.position(v));
        sum += doubled_area_squared(c[0], c[1], c[2]);
    }
    return sum;
}

// A convex polygon on an ellipse with uneven angles, so the optimum differs
// from a fan.
std::vector<Point> uneven_polygon(int n)
{
    std::vector<Point> p;
    double a = 0;
    for (int i = 0; i < n; ++i) {
        p.push_back(Point(float(3 * std::cos(a)), float(std::sin(a)), 0));
        a += 2 * M_PI / n * (0.6 + 0.8 * ((i * 7) % 5) / 4.0) * (n / (n + 0.5));
    }
    return p;
}

TEST(Triangulate, TrianglesAreLeftAlone)
{
    SurfaceMesh m = icosahedron();
    pmp::triangulate(m);
    EXPECT_EQ(m.n_faces(), 20u);
    EXPECT_EQ(m.n_edges(), 30u);
}

TEST(Triangulate, SquareTakesTheDiagonalFromOneToThree)
{
    SurfaceMesh m = unit_quad();
    const Halfedge h = m.halfedge(Face(0));
    const Vertex v1 = m.to_vertex(m.next_halfedge(h)), v3 = m.to_vertex(m.prev_halfedge(h));
    pmp::triangulate(m);
    expect_consistent(m);
    EXPECT_TRUE(m.is_triangle_mesh());
    EXPECT_EQ(m.n_faces(), 2u);
    EXPECT_TRUE(m.find_edge(v1, v3).is_valid());
    EXPECT_EQ(m.valence(Face(0)), 3u);
}

TEST(Triangulate, ConvexPolygonsReachTheLeastWeight)
{
    for (int n = 4; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const auto points = uneven_polygon(n);
        SurfaceMesh m;
        m.add_face(add_points(m, points));
        pmp::triangulate(m, Face(0));
        expect_consistent(m);
        EXPECT_EQ(m.n_faces(), size_t(n - 2));
        EXPECT_EQ(m.n_edges(), size_t(n + n - 3));
        EXPECT_TRUE(m.is_triangle_mesh());
        const auto all = all_triangulation_weights(points, 0, n - 1);
        const float best = *std::min_element(all.begin(), all.end());
        EXPECT_NEAR(mesh_weight(m), best, best * 1e-5f);
    }
}

TEST(Triangulate, ExistingTrianglesAreAvoided)
{
    // A pillow: the quad a b c d backed by the triangles a c b and a d c,
    // so cutting along a-c would duplicate both; b-d is taken although a-c
    // weighs less (52 against 58).
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {3, 0, 0}, {4, 2, 0}, {0, 1, 0}});
    m.add_quad(v[0], v[1], v[2], v[3]);
    m.add_triangle(v[0], v[2], v[1]);
    m.add_triangle(v[0], v[3], v[2]);
    pmp::triangulate(m);
    expect_consistent(m);
    EXPECT_TRUE(m.is_triangle_mesh());
    EXPECT_EQ(m.n_edges(), 6u);
    EXPECT_TRUE(m.find_edge(v[1], v[3]).is_valid());
}

TEST(Triangulate, PolygonWithoutAFiniteSplitStaysUncut)
{
    // Corners near 1e20: every squared area overflows to infinity, so no
    // split weighs less than the largest float and none is chosen.
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1e20f, 0, 0}, {1e20f, 1e20f, 0}, {0, 1e20f, 0}, {-1e20f, 5e19f, 0}});
    m.add_face(v);
    pmp::triangulate(m);
    expect_consistent(m);
    EXPECT_EQ(m.n_faces(), 1u);
    EXPECT_EQ(m.valence(Face(0)), 5u);
}

TEST(Triangulate, VertexOnTheBoundaryTwiceIsRefused)
{
    SurfaceMesh m;
    // Face 0: a pentagon on its own; face 1: a quad and face 2: a triangle
    // that meet only at v, which then has two boundary halfedges.
    auto p = add_points(m, uneven_polygon(5));
    m.add_face(p);
    auto v = add_points(m, {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10.5f, 1.5f, 0}, {9, 0, 0}, {9, -1, 0}});
    m.add_quad(v[0], v[1], v[2], v[3]);
    m.add_triangle(v[0], v[4], v[5]);
    try {
        pmp::triangulate(m);
        FAIL() << "no exception";
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "triangulate: Non-manifold polygon");
    }
    EXPECT_EQ(m.valence(Face(0)), 3u) << "the earlier face stays cut";
    EXPECT_EQ(m.valence(Face(1)), 4u) << "the refused face is untouched";
    EXPECT_EQ(m.n_faces(), 3u + 2u);
}

TEST(Triangulate, CornersKeepTheirTextureCoordinates)
{
    SurfaceMesh m;
    const auto points = uneven_polygon(7);
    m.add_face(add_points(m, points));
    auto tex = m.add_halfedge_property<TexCoord>("h:tex", TexCoord(0, 0));
    for (const Halfedge h : m.halfedges(Face(0)))
        tex[h] = TexCoord(float(m.to_vertex(h).idx()), 0.5f);
    pmp::triangulate(m);
    for (const Halfedge h : m.halfedges())
        if (!m.is_boundary(h)) {
            EXPECT_EQ(tex[h], TexCoord(float(m.to_vertex(h).idx()), 0.5f)) << h.idx();
        }
}

} // namespace
