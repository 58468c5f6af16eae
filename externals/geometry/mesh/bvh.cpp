/*
 * Builds a binary tree of bounding boxes over a mesh's faces, all during construction. The
 * constructor lists the faces and their centroids, bounds the root and hands it to subdivide,
 * which splits at the middle of the longest box axis by reordering primitiveIndices, so that a
 * leaf is one contiguous run of slots. refineAABB has to see a node while it still holds a leaf's
 * count, before subdivide turns it into an inner node.
 */
#include "externals/geometry/mesh/bvh.h"

#include <cmath>
#include <numeric>
#include <utility>

namespace jgeom {

BVH::BVH(const pmp::SurfaceMesh &m) : mesh(&m)
{
    const size_t n = m.n_faces();
    // Room for the most splits possible: n faces allow n - 1 splits of two nodes each, plus the
    // root and the unused slot 1. For n = 3 that is 4 + 2 = 6. subdivide holds pointers into this
    // vector, so it must not grow during the build.
    nodes.assign(2 * n, BvhNode{});
    primitiveIndices.resize(n);
    std::iota(primitiveIndices.begin(), primitiveIndices.end(), 0u);
    points = m.get_vertex_property<pmp::Point>("v:point");
    primitives.reserve(n);

    std::vector<jc::Vec3> centroids;
    centroids.reserve(n);
    for (pmp::Face f : m.faces()) {
        jc::Vec3 sum(0.0f, 0.0f, 0.0f);
        std::uint32_t k = 0;
        for (pmp::Halfedge h : m.halfedges(f)) {
            sum += points[m.to_vertex(h)];
            ++k;
        }
        centroids.push_back(sum / float(k));
        primitives.push_back({f, k, std::uint8_t(k == 3 ? 0 : k == 4 ? 1 : 2)});
    }
    if (n == 0)
        return;
    nodes[0].leftFirst = 0;
    nodes[0].primitiveCount = std::uint32_t(n);
    refineAABB(nodes[0]);
    subdivide(nodes[0], centroids);
}

void BVH::refineAABB(BvhNode &node)
{
    for (std::uint32_t i = 0; i < node.primitiveCount; ++i) {
        const BvhPrimitive &p = primitives[primitiveIndices[node.leftFirst + i]];
        for (pmp::Halfedge h : mesh->halfedges(p.face)) {
            const pmp::Point &x = points[mesh->to_vertex(h)];
            for (int a = 0; a < 3; ++a) {
                if (x[a] < node.aabbMin[a]) node.aabbMin[a] = x[a];
                if (x[a] > node.aabbZez[a]) node.aabbZez[a] = x[a];
            }
        }
    }
    // Flat nodes get a little thickness so that no extent is zero.
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(node.aabbZez[a] - node.aabbMin[a]) < 0.01f) {
            node.aabbZez[a] = node.aabbZez[a] + 0.1f;
            node.aabbMin[a] = node.aabbMin[a] - 0.1f;
        }
    }
}

// Recurses into left children only and loops on the right ones.
void BVH::subdivide(BvhNode &start, const std::vector<jc::Vec3> &centroids)
{
    BvhNode *node = &start;
    while (node->primitiveCount > 1) {
        const jc::Vec3 e = node->aabbZez - node->aabbMin;
        int axis = 0;
        if (e[2] > e[1] && e[2] > e[0])
            axis = 2;
        else if (e[1] > e[0])
            axis = 1;
        const float split = node->aabbMin[axis] + e[axis] * 0.5f;

        const std::uint32_t first = node->leftFirst, count = node->primitiveCount;
        // Signed, because j reaches -1 when first is 0 and no centroid lies left of the split.
        // After a swap i stays put, as the face brought in is still untested: 0.1, 0.9, 0.4 split
        // at 0.5 becomes 0.1, 0.4, 0.9 with i = 2.
        long i = first, j = long(first) + long(count) - 1;
        while (i <= j) {
            if (centroids[primitiveIndices[size_t(i)]][axis] < split)
                ++i;
            else
                std::swap(primitiveIndices[size_t(i)], primitiveIndices[size_t(j--)]);
        }
        const std::uint32_t leftCount = std::uint32_t(i) - first;
        // One side is empty, as with coinciding centroids: the node stays a leaf with several
        // faces, since splitting further would not end.
        if (leftCount == 0 || leftCount == count)
            return;

        const std::uint32_t left = nodesUsed + 1, right = nodesUsed + 2;
        nodesUsed += 2;
        nodes[left].leftFirst = first;
        nodes[left].primitiveCount = leftCount;
        nodes[right].leftFirst = std::uint32_t(i);
        nodes[right].primitiveCount = count - leftCount;
        node->leftFirst = left;
        node->primitiveCount = BvhNode::inner;

        refineAABB(nodes[left]);
        refineAABB(nodes[right]);
        subdivide(nodes[left], centroids);
        node = &nodes[right];
    }
}

} // namespace jgeom
