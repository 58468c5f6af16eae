// Library-private: the nearest triangle of a fixed mesh and the nearest
// point on it, through axis-aligned splits over copies of the corner
// positions. The remeshing builds one over its reference surface.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

#include <memory>
#include <vector>

namespace pmp {

class TriangleKdTree {
public:
    struct NearestNeighbor {
        Scalar dist;
        Face face; // invalid when the tree holds no triangle
        Point nearest;
    };

    // Reads the mesh only here: the answers name its faces, which must not
    // change while the tree is used.
    TriangleKdTree(std::shared_ptr<const SurfaceMesh> mesh, unsigned int max_faces, unsigned int max_depth);

    NearestNeighbor nearest(const Point &p) const;

private:
    struct Triangle {
        Point x[3];
        Face f;
    };

    struct Node {
        Node() = default;
        Node(const Node &) = delete;
        Node &operator=(const Node &) = delete;
        ~Node()
        {
            faces.reset();
            left_child.reset();
            right_child.reset();
        }

        unsigned char axis = 0;
        Scalar split = 0;
        std::unique_ptr<std::vector<IndexType>> faces; // only while a leaf
        std::unique_ptr<Node> left_child;
        std::unique_ptr<Node> right_child;
    };

    void build_recurse(Node *node, unsigned int max_faces, unsigned int depth);
    void nearest_recurse(const Node *node, const Point &point, NearestNeighbor &data) const;

    std::unique_ptr<Node> root_;
    std::vector<Triangle> triangles_;
};

} // namespace pmp
