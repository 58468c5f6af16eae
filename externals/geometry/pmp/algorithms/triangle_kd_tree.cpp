/*
 * Answers nearest-triangle queries by recursively halving a set of triangles at axis-aligned
 * planes. The constructor copies the corners out of the mesh, lists every index in the root leaf
 * and lets build_recurse split it. Nodes hold indices into those copies, whose order must
 * therefore stay fixed. A query descends on the point's side first and enters the other side only
 * if something nearer could lie there.
 */
#include "externals/geometry/pmp/algorithms/triangle_kd_tree.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pmp {

namespace {

constexpr Scalar float_max = std::numeric_limits<Scalar>::max();

} // namespace

TriangleKdTree::TriangleKdTree(std::shared_ptr<const SurfaceMesh> mesh, unsigned int max_faces, unsigned int max_depth)
    : root_(std::make_unique<Node>())
{
    const SurfaceMesh &m = *mesh;
    triangles_.reserve(m.n_faces());
    for (const Face f : m.faces()) {
        // Exactly three corners are read, so the faces must be triangles.
        const Halfedge h = m.halfedge(f);
        const Halfedge h1 = m.next_halfedge(h);
        triangles_.push_back({{m.position(m.to_vertex(h)), m.position(m.to_vertex(h1)), m.position(m.to_vertex(m.next_halfedge(h1)))}, f});
    }
    root_->faces = std::make_unique<std::vector<IndexType>>();
    root_->faces->reserve(m.n_faces());
    for (IndexType i = 0; i < triangles_.size(); ++i)
        root_->faces->push_back(i);
    build_recurse(root_.get(), max_faces, max_depth);
}

void TriangleKdTree::build_recurse(Node *node, unsigned int max_faces, unsigned int depth)
{
    std::vector<IndexType> &faces = *node->faces;
    if (depth == 0 || faces.size() <= max_faces)
        return;

    Point bmin(float_max, float_max, float_max), bmax(-float_max, -float_max, -float_max);
    for (const IndexType i : faces)
        for (const Point &x : triangles_[i].x)
            for (int k = 0; k < 3; ++k) {
                bmin[k] = std::min(bmin[k], x[k]);
                bmax[k] = std::max(bmax[k], x[k]);
            }

    const Point extent = bmax - bmin;
    // The longest side wins and ties go to the lower axis: extents (2, 2, 1) pick 0, (1, 3, 3)
    // pick 1.
    unsigned char axis = extent[1] > extent[0] ? 1 : 0;
    if (extent[2] > std::max(extent[0], extent[1]))
        axis = 2;
    const Scalar split = (bmin[axis] + bmax[axis]) * 0.5f;

    auto left = std::make_unique<Node>();
    auto right = std::make_unique<Node>();
    left->faces = std::make_unique<std::vector<IndexType>>();
    right->faces = std::make_unique<std::vector<IndexType>>();
    left->faces->reserve(faces.size() / 2);
    right->faces->reserve(faces.size() / 2);

    // A triangle straddling the plane goes to both sides.
    for (const IndexType i : faces) {
        const Scalar c0 = triangles_[i].x[0][axis], c1 = triangles_[i].x[1][axis], c2 = triangles_[i].x[2][axis];
        // With split 5, corners at 0, 2 and 10 enter both lists; a triangle reaching exactly 5
        // from below stays left only.
        if (c0 <= split || c1 <= split || c2 <= split)
            left->faces->push_back(i);
        if (c0 > split || c1 > split || c2 > split)
            right->faces->push_back(i);
    }

    // A split that separates nothing would only repeat itself down the tree.
    if (left->faces->size() == faces.size() || right->faces->size() == faces.size()) {
        // The node stays a leaf with its full list, even above max_faces.
        faces.shrink_to_fit();
        return;
    }

    // The reference faces points into this list, so release it only after the partition.
    node->faces.reset();
    node->axis = axis;
    node->split = split;
    node->left_child = std::move(left);
    node->right_child = std::move(right);
    build_recurse(node->left_child.get(), max_faces, depth - 1);
    build_recurse(node->right_child.get(), max_faces, depth - 1);
}

TriangleKdTree::NearestNeighbor TriangleKdTree::nearest(const Point &p) const
{
    NearestNeighbor data{float_max, Face(), Point(0, 0, 0)};
    nearest_recurse(root_.get(), p, data);
    return data;
}

void TriangleKdTree::nearest_recurse(const Node *node, const Point &point, NearestNeighbor &data) const
{
    if (!node->left_child) {
        for (const IndexType i : *node->faces) {
            const Triangle &t = triangles_[i];
            Point n;
            const Scalar d = dist_point_triangle(point, t.x[0], t.x[1], t.x[2], n);
            // The strict test keeps the first of equally near triangles, so meeting a straddling
            // one twice is harmless.
            if (d < data.dist) {
                data.dist = d;
                data.face = t.f;
                data.nearest = n;
            }
        }
        return;
    }
    // The far side can only help while the best so far reaches past the plane.
    const Scalar d = point[node->axis] - node->split;
    // Matches the build, where corners on the plane go left. For split 5 and a point at 4, d is
    // -1: a best of 0.5 skips the right side, a best of 3 searches it.
    const Node *near_side = d <= 0 ? node->left_child.get() : node->right_child.get();
    const Node *far_side = d <= 0 ? node->right_child.get() : node->left_child.get();
    nearest_recurse(near_side, point, data);
    if (data.dist > std::fabs(d))
        nearest_recurse(far_side, point, data);
}

} // namespace pmp
