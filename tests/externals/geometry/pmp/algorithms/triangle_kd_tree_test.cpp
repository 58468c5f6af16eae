/*
 * Checks nearest-triangle queries on the kd-tree against distances found by other means, then the
 * barycentric coordinates of a point in a triangle. A linear scan over the faces serves as
 * reference for random queries, while small hand-placed meshes settle ties, empty input and
 * deleted faces.
 */
#include "externals/geometry/pmp/algorithms/triangle_kd_tree.h"

#include "../mesh_fixtures.h"
#include "algorithm_fixtures.h"
#include "externals/geometry/pmp/algorithms/barycentric_coordinates.h"
#include "externals/geometry/pmp/algorithms/differential_geometry.h"

#include <memory>
#include <random>

namespace {

using namespace mesh_fixtures;
using algorithm_fixtures::uv_sphere;
using pmp::TriangleKdTree;

// The mesh is copied into shared ownership, so the caller's mesh need not outlive the tree. Face
// indices carry over, which lets results be looked up in the original.
TriangleKdTree remeshing_tree(const SurfaceMesh &m) { return TriangleKdTree(std::make_shared<const SurfaceMesh>(m), 0, 30); }

// Takes the first three corners in circulation order, so the face must be a triangle. The closest
// point comes back through the last parameter.
float face_distance(const SurfaceMesh &m, Face f, const Point &p, Point &nearest)
{
    std::vector<Point> c;
    for (const Vertex v : m.vertices(f))
        c.push_back(m.position(v));
    return pmp::dist_point_triangle(p, c[0], c[1], c[2], nearest);
}

TEST(TriangleKdTree, SingleTriangle)
{
    const SurfaceMesh m = one_triangle();
    const auto tree = remeshing_tree(m);
    const auto r = tree.nearest(Point(0.25f, 0.25f, 2));
    EXPECT_EQ(r.face, Face(0));
    EXPECT_FLOAT_EQ(r.dist, 2);
    EXPECT_EQ(r.nearest, Point(0.25f, 0.25f, 0));
}

TEST(TriangleKdTree, EmptyMeshFindsNothing)
{
    const SurfaceMesh m;
    const auto r = remeshing_tree(m).nearest(Point(1, 2, 3));
    EXPECT_FALSE(r.face.is_valid());
}

TEST(TriangleKdTree, AgreesWithALinearScan)
{
    const SurfaceMesh m = uv_sphere();
    const auto tree = remeshing_tree(m);
    // A fixed seed repeats the same queries on each run with a given standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-1.5f, 1.5f);
    for (int i = 0; i < 500; ++i) {
        const Point q(coord(rng), coord(rng), coord(rng));
        float best = std::numeric_limits<float>::max();
        for (const Face f : m.faces()) {
            Point n;
            best = std::min(best, face_distance(m, f, q, n));
        }
        const auto r = tree.nearest(q);
        ASSERT_TRUE(r.face.is_valid());
        // Exact equality is intended: pruning may skip triangles but must not change the distance
        // by even one rounding step.
        EXPECT_EQ(r.dist, best) << i;
        Point n;
        // Compares distances, not face indices, because a point closest to a shared edge or vertex
        // is equally far from several faces.
        EXPECT_EQ(face_distance(m, r.face, q, n), r.dist) << "the reported face is at that distance";
        EXPECT_EQ(r.nearest, n);
    }
}

TEST(TriangleKdTree, InseparableTrianglesShareALeafInFaceOrder)
{
    // Five copies of one triangle: no split separates them and the first
    // of equal distances stays.
    SurfaceMesh m;
    for (int i = 0; i < 5; ++i) {
        // Fresh vertices for each copy, so the five faces share no edges.
        auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        m.add_triangle(v[0], v[1], v[2]);
    }
    EXPECT_EQ(remeshing_tree(m).nearest(Point(0.2f, 0.2f, 1)).face, Face(0));
}

TEST(TriangleKdTree, PointOnTheSplitPlaneSearchesLeftFirst)
{
    // Face 0 right of x = 1.5, face 1 left of it, mirror images: the query on
    // the plane is equally far from both and keeps the left one.
    SurfaceMesh m;
    // The right triangle is added first, so a tie settled by face index would return face 0 and
    // fail.
    auto r = add_points(m, {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}});
    m.add_triangle(r[0], r[1], r[2]);
    auto l = add_points(m, {{1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    m.add_triangle(l[0], l[1], l[2]);
    const auto result = remeshing_tree(m).nearest(Point(1.5f, 0.25f, 0));
    EXPECT_EQ(result.face, Face(1));
    EXPECT_FLOAT_EQ(result.dist, 0.5f);
}

TEST(TriangleKdTree, DeletedFacesAreSkipped)
{
    SurfaceMesh m = two_triangles();
    m.delete_face(Face(0));
    // Confirms that the face is only marked as deleted, so the other one still has index 1.
    ASSERT_TRUE(m.has_garbage());
    const auto r = remeshing_tree(m).nearest(Point(0.1f, 0.1f, 0));
    EXPECT_EQ(r.face, Face(1)) << "the face keeps its own index";
    // The distance to the diagonal x + y = 1 is 0.8 / sqrt(2), about 0.566; the deleted face would
    // have given 0.
    EXPECT_GT(r.dist, 0.5f);
}

TEST(BarycentricCoordinates, RebuildThePointOnEveryDominantAxis)
{
    // Triangles facing mostly x, y and z.
    const std::vector<std::vector<Point>> triangles{{{0, 0, 0}, {0.1f, 1, 0}, {0.2f, 0, 1}},
                                                    {{0, 0, 0}, {0, 0.2f, 1}, {1, 0.1f, 0}},
                                                    {{0, 0, 0}, {1, 0, 0.1f}, {0, 1, 0.3f}}};
    for (const auto &t : triangles) {
        // The weights add up to 1, so they are the very coordinates to be recovered.
        const Point p = t[0] * 0.2f + t[1] * 0.5f + t[2] * 0.3f;
        const Point b = pmp::barycentric_coordinates(p, t[0], t[1], t[2]);
        EXPECT_NEAR(b[0], 0.2f, 1e-6f);
        EXPECT_NEAR(b[1], 0.5f, 1e-6f);
        EXPECT_NEAR(b[2], 0.3f, 1e-6f);
        const Point back = t[0] * b[0] + t[1] * b[1] + t[2] * b[2];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], p[k], 1e-6f);
    }
}

TEST(BarycentricCoordinates, DegenerateTriangleGivesTheBarycentre)
{
    const float third = 1.0f / 3.0f;
    // Collinear corners here and coincident ones below: neither spans an area, so equal weights
    // come back wherever the point lies.
    EXPECT_EQ(pmp::barycentric_coordinates(Point(5, 5, 5), Point(0, 0, 0), Point(1, 1, 1), Point(2, 2, 2)), Point(third, third, third));
    EXPECT_EQ(pmp::barycentric_coordinates(Point(0, 0, 0), Point(1, 1, 1), Point(1, 1, 1), Point(1, 1, 1)), Point(third, third, third));
    EXPECT_EQ(third, 0.33333334f);
}

} // namespace
