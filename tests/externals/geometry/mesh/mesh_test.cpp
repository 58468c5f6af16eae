/*
 * Checks the mesh wrapper's lazily built bounds and hierarchy, then the layout of the hierarchy
 * itself. The wrapper tests fill the caches first and then copy, move, assign or transform, to see
 * which caches survive. The hierarchy tests build trees over small surfaces whose splits can be
 * worked out by hand. checkTree walks a finished tree from the root and confirms that its leaves
 * cover the faces exactly once.
 */
#include "externals/geometry/mesh/mesh.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace {

using jc::Vec3;
using jgeom::BVH;
using jgeom::BvhNode;
using jgeom::Mesh;
using pmp::Point;
using pmp::SurfaceMesh;
using pmp::Vertex;

constexpr float big = std::numeric_limits<float>::max();

// A row of n unit quads split into triangles, in the plane y = 0.
SurfaceMesh flatStrip(int n)
{
    // Gives 2(n + 1) vertices and 2n triangles; n = 8 makes 18 vertices and 16 faces.
    SurfaceMesh m;
    std::vector<Vertex> lo, hi;
    for (int i = 0; i <= n; ++i) {
        lo.push_back(m.add_vertex(Point(float(i), 0, 0)));
        hi.push_back(m.add_vertex(Point(float(i), 0, 1)));
    }
    for (int i = 0; i < n; ++i) {
        m.add_face({lo[i], lo[i + 1], hi[i + 1]});
        m.add_face({lo[i], hi[i + 1], hi[i]});
    }
    return m;
}

SurfaceMesh oneQuad()
{
    // The last corner is lifted to z = 1, so the box has an extent on all three axes: 2, 3 and 1.
    SurfaceMesh m;
    const Vertex a = m.add_vertex(Point(0, 0, 0)), b = m.add_vertex(Point(2, 0, 0)),
                 c = m.add_vertex(Point(2, 3, 0)), d = m.add_vertex(Point(0, 3, 1));
    m.add_face({a, b, c, d});
    return m;
}

TEST(Mesh, empty_mesh_has_the_inverted_box_and_no_nodes)
{
    const Mesh m;
    const jc::AABB &b = m.aabb();
    // Minimum above maximum marks an empty box, and the first point merged into it would replace
    // both.
    for (float f : {b.minX, b.minY, b.minZ})
        EXPECT_EQ(f, big);
    for (float f : {b.maxX, b.maxY, b.maxZ})
        EXPECT_EQ(f, -big);
    EXPECT_TRUE(m.bvh().nodes.empty());
    // The count starts at 1 for the root, even though no node was allocated.
    EXPECT_EQ(m.bvh().nodesUsed, 1u);
}

TEST(Mesh, bounds_skip_deleted_vertices_and_are_cached_until_marked)
{
    SurfaceMesh s = oneQuad();
    // A far vertex that would stretch the box to 100 if deleted vertices were counted.
    const Vertex far = s.add_vertex(Point(100, 100, 100));
    s.delete_vertex(far);
    Mesh m(s);
    const jc::AABB &b = m.aabb();
    EXPECT_EQ(b.minX, 0);
    EXPECT_EQ(b.maxX, 2);
    EXPECT_EQ(b.maxY, 3);
    EXPECT_EQ(b.maxZ, 1);
    // Writing through the position reference does not tell the wrapper, so the caller has to mark
    // the box dirty itself.
    m.pmpMesh().position(Vertex(0)) = Point(-5, 0, 0);
    EXPECT_EQ(m.aabb().minX, 0); // still the cached value
    m.markAABBDirty();
    EXPECT_EQ(m.aabb().minX, -5);
}

TEST(Mesh, copies_and_moves_keep_bounds_never_the_hierarchy_and_leave_the_source)
{
    Mesh src(oneQuad());
    src.aabb();
    src.bvh();
    ASSERT_TRUE(src.hasCachedBVH());

    Mesh copied(src);
    // Moving must leave the source intact: src is read again by the two assignments below and
    // checked in full afterwards.
    Mesh moved(std::move(src));
    Mesh assigned, moveAssigned;
    assigned = src;
    moveAssigned = std::move(src);
    for (const Mesh *m : {&copied, &moved, &assigned, &moveAssigned}) {
        EXPECT_TRUE(m->hasCachedAABB());
        EXPECT_FALSE(m->hasCachedBVH());
        EXPECT_EQ(m->pmpMesh().n_faces(), 1u);
        EXPECT_EQ(m->aabb().maxY, 3);
        // A hierarchy points at the surface it was built from, so one carried over from src would
        // refer to the wrong mesh.
        EXPECT_EQ(m->bvh().mesh, &m->pmpMesh());
    }
    EXPECT_EQ(src.pmpMesh().n_vertices(), 4u);
    EXPECT_EQ(src.pmpMesh().n_faces(), 1u);
    EXPECT_TRUE(src.hasCachedAABB());
    EXPECT_TRUE(src.hasCachedBVH());

    // The target's own hierarchy must go as well, since it describes the faces that the assignment
    // replaced.
    Mesh withBvh(oneQuad());
    withBvh.bvh();
    withBvh = copied;
    EXPECT_FALSE(withBvh.hasCachedBVH());
}

TEST(Mesh, transform_ignores_the_fourth_row_and_the_normals)
{
    Mesh m(oneQuad());
    auto normals = m.pmpMesh().add_vertex_property<Point>("v:normal", Point(0, 0, 1));
    m.aabb();
    m.bvh();
    jc::Mat4 t;
    for (int i = 0; i < 4; ++i)
        t(i, i) = 2;     // scale by 2 (and w by 2, unused)
    t(0, 3) = 1;         // translate x by 1
    t(3, 0) = 7;         // a bottom row that is not (0, 0, 0, 1)
    m.transform(t);
    EXPECT_FALSE(m.hasCachedAABB());
    EXPECT_FALSE(m.hasCachedBVH());
    // Vertex 2 goes from (2, 3, 0) to (2·2 + 1, 2·3, 0). Its fourth component would be 7·2 + 2 =
    // 16, so a division by it would show at once.
    EXPECT_EQ(m.pmpMesh().position(Vertex(2)), Point(5, 6, 0));
    EXPECT_EQ(m.pmpMesh().position(Vertex(3)), Point(1, 6, 2));
    EXPECT_EQ(normals[Vertex(3)], Point(0, 0, 1));
}

TEST(BVH, single_face_is_the_root_leaf_with_padded_flat_axes)
{
    // The face lies in y = 0, so its box has no thickness there and is widened by 0.1 on both
    // sides; x, which has an extent, is left as it is.
    SurfaceMesh s;
    const Vertex a = s.add_vertex(Point(0, 0, 0)), b = s.add_vertex(Point(1, 0, 0)), c = s.add_vertex(Point(0, 0, 1));
    s.add_face({a, b, c});
    const BVH bvh(s);
    // Two nodes are allocated per face, although a single face uses only the root.
    ASSERT_EQ(bvh.nodes.size(), 2u);
    EXPECT_EQ(bvh.nodesUsed, 1u);
    EXPECT_EQ(bvh.nodes[0].primitiveCount, 1u);
    EXPECT_EQ(bvh.nodes[0].leftFirst, 0u);
    EXPECT_FLOAT_EQ(bvh.nodes[0].aabbMin[1], -0.1f);
    EXPECT_FLOAT_EQ(bvh.nodes[0].aabbZez[1], 0.1f);
    EXPECT_EQ(bvh.nodes[0].aabbZez[0], 1.0f);
    EXPECT_EQ(bvh.nodes[1].aabbMin[0], big); // never used
    EXPECT_EQ(bvh.primitives[0].valence, 3u);
    EXPECT_EQ(bvh.primitives[0].kind, 0);
}

TEST(BVH, primitive_kinds_by_valence)
{
    SurfaceMesh s;
    std::vector<Vertex> v;
    for (int i = 0; i < 5; ++i)
        v.push_back(s.add_vertex(Point(float(i), float(i * i), 0)));
    s.add_face({v[0], v[1], v[2], v[3], v[4]});
    const Vertex q = s.add_vertex(Point(9, 9, 9));
    // The pentagon already owns the halfedge from v0 to v1, so this triangle has to run along the
    // shared edge from v1 to v0.
    s.add_face({v[0], q, v[1]});
    Mesh m(oneQuad());
    EXPECT_EQ(BVH(s).primitives[0].kind, 2);
    EXPECT_EQ(BVH(s).primitives[0].valence, 5u);
    EXPECT_EQ(BVH(s).primitives[1].kind, 0);
    EXPECT_EQ(m.bvh().primitives[0].kind, 1);
}

// Every face in exactly one leaf, children at nodesUsed + 1 and + 2, the
// used indices 0 and 2 .. nodesUsed.
void checkTree(const BVH &bvh, size_t faces)
{
    // A multiset keeps duplicates, so a face placed in two leaves is noticed.
    std::multiset<std::uint32_t> seen;
    std::vector<std::uint32_t> stack{0};
    size_t visited = 0;
    while (!stack.empty()) {
        const BvhNode &n = bvh.nodes[stack.back()];
        stack.pop_back();
        ++visited;
        if (n.primitiveCount == BvhNode::inner) {
            // Children are stored as pairs that start at an even index, which is why index 1 is
            // never used.
            EXPECT_EQ(n.leftFirst % 2, 0u);
            EXPECT_LE(n.leftFirst + 1, bvh.nodesUsed);
            stack.push_back(n.leftFirst);
            stack.push_back(n.leftFirst + 1);
            continue;
        }
        for (std::uint32_t i = 0; i < n.primitiveCount; ++i)
            seen.insert(bvh.primitiveIndices[n.leftFirst + i]);
    }
    // Index 0 plus 2 to nodesUsed makes exactly nodesUsed nodes; with 31 used, the last index is
    // 31.
    EXPECT_EQ(visited, size_t(bvh.nodesUsed));
    ASSERT_EQ(seen.size(), faces);
    for (std::uint32_t i = 0; i < faces; ++i)
        EXPECT_EQ(seen.count(i), 1u);
}

TEST(BVH, strip_splits_down_to_one_face_per_leaf)
{
    const SurfaceMesh s = flatStrip(8);
    const BVH bvh(s);
    // 8 quads make 16 triangles, and two nodes for each give 32.
    ASSERT_EQ(bvh.nodes.size(), 32u);
    EXPECT_EQ(bvh.nodes[0].primitiveCount, BvhNode::inner);
    EXPECT_EQ(bvh.nodes[0].leftFirst, 2u);
    EXPECT_EQ(bvh.nodesUsed, 31u); // 2N - 1 with all leaves single
    checkTree(bvh, 16);
    for (std::uint32_t i = 2; i <= bvh.nodesUsed; ++i) {
        EXPECT_FLOAT_EQ(bvh.nodes[i].aabbMin[1], -0.1f) << i;
        EXPECT_FLOAT_EQ(bvh.nodes[i].aabbZez[1], 0.1f) << i;
    }
}

TEST(BVH, identical_centroids_stay_in_one_leaf)
{
    // Two triangles around one centre: (a, b, c) and its mirror through it.
    SurfaceMesh s;
    // Both triangles have their centroid at (1, 1, 0), so no split plane can separate them.
    const Vertex a = s.add_vertex(Point(0, 0, 0)), b = s.add_vertex(Point(3, 0, 0)), c = s.add_vertex(Point(0, 3, 0));
    const Vertex d = s.add_vertex(Point(2, 2, 1)), e = s.add_vertex(Point(-1, 2, 1)), f = s.add_vertex(Point(2, -1, -2));
    s.add_face({a, b, c});
    s.add_face({d, e, f});
    const BVH bvh(s);
    EXPECT_EQ(bvh.nodesUsed, 1u);
    EXPECT_EQ(bvh.nodes[0].primitiveCount, 2u);
}

TEST(BVH, centroid_on_the_split_goes_right)
{
    // Centroids at x = 0, 1, 2 over bounds 0 .. 2 (extents padded in y, z):
    // the split at 1 sends faces 1 and 2 right.
    SurfaceMesh s;
    for (int i = 0; i < 3; ++i) {
        const float x = float(i);
        const Vertex a = s.add_vertex(Point(x, 0, 0)), b = s.add_vertex(Point(x, 0, 0.001f)),
                     c = s.add_vertex(Point(x, 0.001f, 0));
        s.add_face({a, b, c});
    }
    const BVH bvh(s);
    ASSERT_EQ(bvh.nodes[0].primitiveCount, BvhNode::inner);
    // The root's children take the first pair, 2 and 3. The right one holds two faces and is split
    // again.
    const BvhNode &left = bvh.nodes[2], &right = bvh.nodes[3];
    ASSERT_EQ(left.primitiveCount, 1u);
    EXPECT_EQ(bvh.primitiveIndices[left.leftFirst], 0u);
    EXPECT_EQ(right.primitiveCount, BvhNode::inner);
    checkTree(bvh, 3);
}

TEST(BVH, deleted_faces_are_left_out)
{
    SurfaceMesh s = flatStrip(2);
    s.delete_face(pmp::Face(1));
    const BVH bvh(s);
    EXPECT_EQ(bvh.nodes.size(), 6u);
    ASSERT_EQ(bvh.primitives.size(), 3u);
    // The primitives are packed without the deleted face, so checkTree counts positions 0 to 2 in
    // this array and not face numbers.
    for (const auto &p : bvh.primitives)
        EXPECT_NE(p.face.idx(), 1u);
    checkTree(bvh, 3);
}

} // namespace
