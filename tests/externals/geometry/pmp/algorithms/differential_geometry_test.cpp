/*
 * Checks areas, volume, centroids, the dual mesh, cotangent weights, the Laplace vector and point
 * distances against values worked out by hand. Each test builds a tiny mesh whose vertex order is
 * known, then addresses vertices and faces by index. Beside the regular cases stand the degenerate
 * ones: empty meshes, isolated vertices, zero-area triangles and zero-length segments, for which a
 * definite result is expected. Functions that refuse their input are checked for the exact
 * message, and dual also for leaving the mesh as it was.
 */
#include "externals/geometry/pmp/algorithms/differential_geometry.h"

#include "../mesh_fixtures.h"

#include <cmath>

namespace {

using namespace mesh_fixtures;
using pmp::Edge;

// Absolute tolerance, suited to results of about 1 or less. Checks that add up more rounding use a
// wider one of their own.
constexpr float eps = 1e-6f;

// The corner a becomes Vertex(0) and the triangle Face(0). The tests rely on this order when they
// ask for the area at "the vertex".
SurfaceMesh triangle_of(const Point &a, const Point &b, const Point &c)
{
    SurfaceMesh m;
    auto v = add_points(m, {a, b, c});
    m.add_triangle(v[0], v[1], v[2]);
    return m;
}

// Two equilateral triangles of side 1 sharing the edge (0,0)-(1,0).
SurfaceMesh equilateral_pair()
{
    const float h = float(std::sqrt(3.0) / 2);
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {0.5f, h, 0}, {0.5f, -h, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    // Runs through the shared edge from v[1] to v[0], against the direction of the first triangle.
    // Both faces then have the same orientation and each uses its own halfedge of that edge.
    m.add_triangle(v[1], v[0], v[3]);
    return m;
}

TEST(Areas, TriangleFaceAndSurface)
{
    const Point a(0, 0, 0), b(2, 0, 0), c(0, 3, 0);
    EXPECT_FLOAT_EQ(pmp::triangle_area(a, b, c), 3.0f);
    SurfaceMesh t = triangle_of(a, b, c);
    // Compared exactly: for a triangle, face_area must give the same float as triangle_area, not
    // just a close one.
    EXPECT_EQ(pmp::face_area(t, Face(0)), pmp::triangle_area(a, b, c));
    EXPECT_FLOAT_EQ(pmp::face_area(unit_quad(), Face(0)), 1.0f);
    EXPECT_FLOAT_EQ(pmp::surface_area(cube_quads()), 6.0f);
    EXPECT_FLOAT_EQ(pmp::surface_area(cube_triangles()), 6.0f);
    EXPECT_FLOAT_EQ(pmp::surface_area(grid_with_hole()), 8.0f);
    EXPECT_EQ(pmp::surface_area(SurfaceMesh()), 0.0f);

    // No garbage collection follows the deletion, so the face is still in storage, marked as
    // deleted. The sum must pass over it and count one triangle of 0.5.
    SurfaceMesh deleted = two_triangles();
    deleted.delete_face(Face(1));
    EXPECT_FLOAT_EQ(pmp::surface_area(deleted), 0.5f);
}

TEST(Areas, EdgeAndVertexShares)
{
    SurfaceMesh m = two_triangles();
    // An edge gets a third of each face beside it. The diagonal has two faces of area 0.5 and gets
    // 1/3, while the border edge below has one and gets 1/6.
    EXPECT_FLOAT_EQ(pmp::edge_area(m, m.find_edge(Vertex(1), Vertex(2))), 0.5f / 3 + 0.5f / 3);
    EXPECT_FLOAT_EQ(pmp::edge_area(m, m.find_edge(Vertex(0), Vertex(1))), 0.5f / 3);
    EXPECT_FLOAT_EQ(pmp::voronoi_area(m, Vertex(1)), 1.0f / 3);
    EXPECT_FLOAT_EQ(pmp::voronoi_area(m, Vertex(0)), 0.5f / 3);
    // The share is the face's area divided by its number of corners: 1/4 for the quad, not 1/3.
    EXPECT_FLOAT_EQ(pmp::voronoi_area(unit_quad(), Vertex(2)), 0.25f);

    // Around the apex of a regular pyramid: a third of the four sides.
    SurfaceMesh p = pyramid(1);
    // One side of the pyramid has base 2 and slant height √2, so its area is √2 and the expected
    // value is 4 · √2 / 3, about 1.886.
    const float side = pmp::triangle_area(Point(0, 0, 1), Point(1, 1, 0), Point(-1, 1, 0));
    EXPECT_FLOAT_EQ(pmp::voronoi_area(p, Vertex(0)), 4 * side / 3);

    SurfaceMesh lone;
    // A vertex without faces has area 0; it is not an error.
    EXPECT_EQ(pmp::voronoi_area(lone, lone.add_vertex(Point(0, 0, 0))), 0.0f);
}

TEST(Areas, MixedVoronoiAreaByTheTriangleShape)
{
    struct Case {
        const char *what;
        Point p, q, r;
        float expected;
    };
    const Case cases[] = {
        // Obtuse at the vertex: half of the area 0.5 * 4 * 0.5 = 1.
        {"obtuse at the vertex", {0, 0, 0}, {2, 0.5f, 0}, {-2, 0.5f, 0}, 0.5f},
        // Obtuse at another corner: a quarter (area 0.5 * 4 * 1 = 2).
        {"obtuse elsewhere", {0, 0, 0}, {4, 0, 0}, {5, 1, 0}, 0.5f},
        // A right angle at the vertex takes the cotangent rule: legs 1, 1,
        // angles 45° at q and r, (1·1 + 1·1) / 8.
        {"right angle at the vertex", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.25f},
    };
    // In each case p is the corner being measured, since triangle_of makes it Vertex(0). Swapping
    // p with q or r would test another rule.
    for (const auto &k : cases) {
        SurfaceMesh m = triangle_of(k.p, k.q, k.r);
        EXPECT_FLOAT_EQ(pmp::voronoi_area_mixed(m, Vertex(0)), k.expected) << k.what;
    }
    // Three points on a line: the cotangents would need a division by the zero area, so the
    // triangle has to count as 0.
    SurfaceMesh flat = triangle_of({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(pmp::voronoi_area_mixed(flat, Vertex(0)), 0.0f);
    SurfaceMesh lone;
    EXPECT_EQ(pmp::voronoi_area_mixed(lone, lone.add_vertex(Point(0, 0, 0))), 0.0f);

    // Equilateral: each corner a third of the area.
    SurfaceMesh eq = equilateral_pair();
    const float area = float(std::sqrt(3.0) / 4);
    // Vertex(2) belongs to one of the two triangles only, so it gets a third of √3/4, about 0.144.
    EXPECT_NEAR(pmp::voronoi_area_mixed(eq, Vertex(2)), area / 3, eps);
}

TEST(Areas, MixedVoronoiClampsCotangents)
{
    // A sliver with a tiny angle at q, right-angled at the vertex.
    SurfaceMesh m = triangle_of({0, 0, 0}, {1000, 0, 0}, {0, 1, 0});
    // cot at q = 1000 clamped to 19.1 (unclamped the area would be 250);
    // cot at r = 1/1000.
    const double expected = (double(0.001f) * 1e6 + double(19.1f) * 1.0) * 0.125;
    // The squared length of each leg goes with the cotangent of the angle opposite: (0.001 ·
    // 1000000 + 19.1 · 1) / 8 = 127.39. At this size floats are coarser, hence the tolerance of
    // 0.01.
    EXPECT_NEAR(pmp::voronoi_area_mixed(m, Vertex(0)), float(expected), 1e-2);
}

TEST(Volume, ClosedCubeWithEitherOrientationAndQuadsRefused)
{
    EXPECT_FLOAT_EQ(pmp::volume(cube_triangles()), 1.0f);
    // The reversed cube must give +1 as well, so the result may not depend on which way the faces
    // are wound.
    EXPECT_FLOAT_EQ(pmp::volume(cube_triangles(true)), 1.0f);
    EXPECT_FLOAT_EQ(pmp::volume(tetrahedron()), 1.0f / 6);
    try {
        pmp::volume(cube_quads());
        ADD_FAILURE();
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "Input is not a triangle mesh!");
    }
}

TEST(Centroid, FaceAndAreaWeightedSurface)
{
    SurfaceMesh q = unit_quad();
    EXPECT_EQ(pmp::centroid(q, Face(0)), Point(0.5f, 0.5f, 0));
    const Point c = pmp::centroid(cube_triangles());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c[i], 0.5f, eps);

    // One big and one small triangle: the area decides, not the vertex count.
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {10, 0, 0}, {11, 0, 0}, {10, 1, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    m.add_triangle(v[3], v[4], v[5]);
    const Point mc = pmp::centroid(m);
    // The triangles have areas 4.5 and 0.5 and centroids at x = 1 and x = 31/3, which gives 9.667
    // / 5 = 1.933. A plain mean of the six vertices would give 5.667.
    const float expected_x = (4.5f * 1.0f + 0.5f * (31.0f / 3)) / 5.0f;
    EXPECT_NEAR(mc[0], expected_x, 1e-5f);

    // With no faces the total area is 0 and there is no centroid. Callers get NaN rather than an
    // exception, so they must test for it.
    const Point none = pmp::centroid(SurfaceMesh());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isnan(none[i]));
}

TEST(Dual, CubeBecomesAnOctahedron)
{
    SurfaceMesh m = cube_quads();
    // Dual vertices correspond to old faces, so values stored per old vertex have no place on the
    // result. The property must be gone afterwards.
    m.add_vertex_property<float>("v:extra");
    pmp::dual(m);
    // Faces and vertices trade places: 8 vertices, 6 faces and 12 edges become 6, 8 and 12. Three
    // faces meet at each corner of the cube, so the dual faces are triangles.
    EXPECT_EQ(m.n_vertices(), 6u);
    EXPECT_EQ(m.n_faces(), 8u);
    EXPECT_EQ(m.n_edges(), 12u);
    EXPECT_TRUE(m.is_triangle_mesh());
    EXPECT_FALSE(m.has_face_property("f:vertex"));
    EXPECT_FALSE(m.has_vertex_property("v:extra"));
    // Dual vertices follow the input's face order: the bottom face first.
    EXPECT_EQ(m.position(Vertex(0)), Point(0.5f, 0.5f, 0));
    expect_consistent(m);
    EXPECT_EQ(euler_characteristic(m), 2);
}

TEST(Dual, AVertexWithFewerThanThreeFacesRefusesTheMesh)
{
    // Taken by value, since the elements of an initializer list are const and dual needs a mesh it
    // can change.
    for (SurfaceMesh m : {two_triangles(), grid_with_hole()}) {
        const size_t v = m.n_vertices(), f = m.n_faces();
        try {
            pmp::dual(m);
            ADD_FAILURE();
        } catch (const pmp::InvalidInputException &e) {
            EXPECT_STREQ(e.what(), "dual: Vertex with fewer than three faces.");
        }
        // Unchanged counts and no f:vertex show that the refusal leaves neither a half-built dual
        // nor a working property behind.
        EXPECT_EQ(m.n_vertices(), v);
        EXPECT_EQ(m.n_faces(), f);
        EXPECT_FALSE(m.has_face_property("f:vertex"));
    }
}

TEST(Dual, OpenSurface)
{
    // An octahedron without one face: its rim vertices keep three faces.
    SurfaceMesh m = octahedron();
    // The octahedron has 6 vertices with four faces each. Without one face, 7 faces remain and the
    // three rim vertices have three each, just enough. The dual therefore has 7 vertices and 6
    // faces.
    m.delete_face(Face(0));
    m.garbage_collection();
    pmp::dual(m);
    EXPECT_EQ(m.n_vertices(), 7u);
    EXPECT_EQ(m.n_faces(), 6u);
    expect_consistent(m);
}

TEST(Dual, ACallersFVertexPropertyIsLeftAlone)
{
    SurfaceMesh m = cube_quads();
    auto mine = m.add_face_property<int>("f:vertex", 7);
    // Keeps whatever the call writes to stderr out of the test log. The text is dropped below, not
    // checked.
    testing::internal::CaptureStderr();
    try {
        pmp::dual(m);
        ADD_FAILURE();
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "dual: Property f:vertex already exists.");
    }
    testing::internal::GetCapturedStderr();
    // The caller's property must still be there with its type and its values. Face(5) is the last
    // of the six faces.
    ASSERT_TRUE(m.get_face_property<int>("f:vertex"));
    EXPECT_EQ(mine[Face(5)], 7);
    EXPECT_EQ(m.n_faces(), 6u);
}

TEST(CotanWeight, EquilateralInteriorAndBoundaryEdges)
{
    SurfaceMesh m = equilateral_pair();
    // The angle opposite the edge is 60 degrees in both triangles, and cot 60° = 1/√3. The inner
    // edge adds two of them, the border edge below has one.
    EXPECT_NEAR(pmp::cotan_weight(m, m.find_edge(Vertex(0), Vertex(1))), 2 / std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(pmp::cotan_weight(m, m.find_edge(Vertex(0), Vertex(2))), 1 / std::sqrt(3.0), 1e-6);
    SurfaceMesh flat = triangle_of({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    // In a triangle without area the cotangent would divide by zero. Exactly 0 is expected, so
    // that the edge drops out of any sum.
    EXPECT_EQ(pmp::cotan_weight(flat, Edge(0)), 0.0);
}

TEST(Laplace, IsolatedZeroAndPointsInwardOnACurvedSurface)
{
    SurfaceMesh lone;
    EXPECT_EQ(pmp::laplace(lone, lone.add_vertex(Point(1, 2, 3))), Point(0, 0, 0));

    // At the apex of a pyramid the Laplace vector points down the axis.
    SurfaceMesh p = pyramid(1);
    const Point l = pmp::laplace(p, Vertex(0));
    // The four sides are symmetric about the axis, so x and y cancel. For z just the sign is
    // checked, which leaves the scaling of the vector open.
    EXPECT_NEAR(l[0], 0, eps);
    EXPECT_NEAR(l[1], 0, eps);
    EXPECT_LT(l[2], 0);

    // On a flat interior vertex it vanishes.
    SurfaceMesh f = fan(6, true);
    const Point lf = pmp::laplace(f, Vertex(0));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(lf[i], 0, 1e-5f);
}

TEST(Distance, PointToLineSegment)
{
    struct Case {
        Point p, a, b, nearest;
        float distance;
    };
    const Case cases[] = {
        {{3, 1, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, std::sqrt(2.0f)}, // beyond B
        {{-1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, 1},              // before A
        {{1, 2, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 2},               // inside
        {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, std::sqrt(3.0f)}, // A = B
    };
    for (const auto &k : cases) {
        // Starts from a point that is no expected answer, so a branch that forgets to write
        // nearest is noticed.
        Point nearest(9, 9, 9);
        // In the inside case the foot lies at (1 · 2) / 4 = 0.5 of the way from a to b, which is
        // (1, 0, 0). With A = B that division would be 0 / 0, so the point A itself has to serve.
        EXPECT_FLOAT_EQ(pmp::dist_point_line_segment(k.p, k.a, k.b, nearest), k.distance);
        EXPECT_EQ(nearest, k.nearest);
    }
}

TEST(Distance, PointToTriangleRegions)
{
    const Point a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case {
        const char *what;
        Point p, nearest;
    };
    const Case cases[] = {
        {"above the interior", {0.25f, 0.25f, 2}, {0.25f, 0.25f, 0}},
        {"beyond A", {-1, -1, 0}, a},
        {"beyond B", {2, -1, 0}, b},
        {"beyond C", {-1, 2, 0}, c},
        {"outside AB", {0.5f, -1, 1}, {0.5f, 0, 0}},
        {"outside AC", {-1, 0.5f, 0}, {0, 0.5f, 0}},
        {"outside BC", {1, 1, 0}, {0.5f, 0.5f, 0}},
        {"past C along BC", {0.5f, 2, 0}, c},
    };
    // For "past C along BC" the foot on the line through B and C falls at (0.5 + 2) / 2 = 1.25,
    // beyond the end, so it is cut back to C.
    for (const auto &k : cases) {
        Point nearest;
        const float d = pmp::dist_point_triangle(k.p, a, b, c, nearest);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(nearest[i], k.nearest[i], eps) << k.what;
        // The distance must fit the expected nearest point too, so that the two results cannot
        // come from different regions.
        EXPECT_NEAR(d, pmp::norm(Point(k.p - k.nearest)), eps) << k.what;
    }
    Point foot;
    EXPECT_FLOAT_EQ(pmp::dist_point_triangle(Point(0.25f, 0.25f, 2), a, b, c, foot), 2.0f);
}

TEST(Distance, CollinearCornersTakeTheNearestOfTheThreeEdges)
{
    // On a line the triangle has no normal to project along, so the edges have to be measured one
    // by one. For (1.5, 1, 0) the edge A-B is 1.118 away, while B-C and C-A both give 1 at (1.5,
    // 0, 0).
    const Point a(0, 0, 0), b(1, 0, 0), c(2, 0, 0);
    Point nearest;
    EXPECT_FLOAT_EQ(pmp::dist_point_triangle(Point(1.5f, 1, 0), a, b, c, nearest), 1.0f);
    EXPECT_EQ(nearest, Point(1.5f, 0, 0));
    // Beyond C the segments B-C and C-A tie at C; past A, A-B and C-A tie
    // at A.
    EXPECT_FLOAT_EQ(pmp::dist_point_triangle(Point(3, 0, 0), a, b, c, nearest), 1.0f);
    EXPECT_EQ(nearest, c);
    EXPECT_FLOAT_EQ(pmp::dist_point_triangle(Point(-1, 1, 0), a, b, c, nearest), std::sqrt(2.0f));
    EXPECT_EQ(nearest, a);
}

} // namespace
