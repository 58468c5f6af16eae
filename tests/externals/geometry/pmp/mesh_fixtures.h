// Hand-built meshes for the mesh library's tests, an invariant checker and
// the test-only access to the element counts.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pmp {

// Sets a container's element count without touching its arrays, so the
// index limits are reached without allocating billions of entries.
struct SurfaceMeshTestAccess {
    static PropertyContainer &vertices(SurfaceMesh &m) { return m.vprops_; }
    static PropertyContainer &halfedges(SurfaceMesh &m) { return m.hprops_; }
    static PropertyContainer &edges(SurfaceMesh &m) { return m.eprops_; }
    static PropertyContainer &faces(SurfaceMesh &m) { return m.fprops_; }
    static void set_size(PropertyContainer &c, size_t n) { c.size_ = n; }
};

} // namespace pmp

namespace mesh_fixtures {

using pmp::Face;
using pmp::Halfedge;
using pmp::Point;
using pmp::SurfaceMesh;
using pmp::Vertex;

inline std::vector<Vertex> add_points(SurfaceMesh &m, const std::vector<Point> &points)
{
    std::vector<Vertex> v;
    for (const auto &p : points)
        v.push_back(m.add_vertex(p));
    return v;
}

// (0,0,0), (1,0,0), (0,1,0), counter-clockwise seen from +z.
inline SurfaceMesh one_triangle()
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    return m;
}

// The unit square split along (1,0)-(0,1).
inline SurfaceMesh two_triangles()
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    m.add_triangle(v[1], v[3], v[2]);
    return m;
}

inline SurfaceMesh unit_quad()
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m.add_quad(v[0], v[1], v[2], v[3]);
    return m;
}

// Corner i has coordinates of its bits: x = bit 0, y = bit 1, z = bit 2.
inline std::vector<Point> cube_corners()
{
    std::vector<Point> p;
    for (int i = 0; i < 8; ++i)
        p.push_back(Point(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    return p;
}

// Faces of the unit cube, counter-clockwise seen from outside.
inline std::vector<std::vector<int>> cube_quads_indices()
{
    return {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
}

inline SurfaceMesh cube_quads(bool inward = false)
{
    SurfaceMesh m;
    auto v = add_points(m, cube_corners());
    for (auto q : cube_quads_indices()) {
        if (inward)
            std::swap(q[1], q[3]);
        m.add_quad(v[q[0]], v[q[1]], v[q[2]], v[q[3]]);
    }
    return m;
}

inline SurfaceMesh cube_triangles(bool inward = false)
{
    SurfaceMesh m;
    auto v = add_points(m, cube_corners());
    for (auto q : cube_quads_indices()) {
        if (inward)
            std::swap(q[1], q[3]);
        m.add_triangle(v[q[0]], v[q[1]], v[q[2]]);
        m.add_triangle(v[q[0]], v[q[2]], v[q[3]]);
    }
    return m;
}

inline SurfaceMesh tetrahedron()
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    m.add_triangle(v[0], v[2], v[1]);
    m.add_triangle(v[0], v[1], v[3]);
    m.add_triangle(v[1], v[2], v[3]);
    m.add_triangle(v[2], v[0], v[3]);
    return m;
}

inline SurfaceMesh octahedron()
{
    SurfaceMesh m;
    auto v = add_points(m, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
    for (int i = 0; i < 4; ++i) {
        m.add_triangle(v[i], v[(i + 1) % 4], v[4]);
        m.add_triangle(v[(i + 1) % 4], v[i], v[5]);
    }
    return m;
}

// n triangles around a centre at the origin (vertex 0), rim on the unit
// circle; closed gives the last triangle back to the first rim vertex.
inline SurfaceMesh fan(int n, bool closed)
{
    SurfaceMesh m;
    std::vector<Vertex> v{m.add_vertex(Point(0, 0, 0))};
    const int rim = closed ? n : n + 1;
    for (int i = 0; i < rim; ++i) {
        const double a = 2 * M_PI * i / n;
        v.push_back(m.add_vertex(Point(float(std::cos(a)), float(std::sin(a)), 0)));
    }
    for (int i = 0; i < n; ++i)
        m.add_triangle(v[0], v[1 + i], v[1 + (i + 1) % rim]);
    return m;
}

// A 3 x 3 grid of unit quads in the xy-plane without its middle quad.
inline SurfaceMesh grid_with_hole()
{
    SurfaceMesh m;
    std::vector<Vertex> v;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            v.push_back(m.add_vertex(Point(float(x), float(y), 0)));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x != 1 || y != 1)
                m.add_quad(v[y * 4 + x], v[y * 4 + x + 1], v[(y + 1) * 4 + x + 1], v[(y + 1) * 4 + x]);
    return m;
}

// A square pyramid with apex (0,0,h) over the base corners (±1,±1,0),
// without its base; the apex is vertex 0.
inline SurfaceMesh pyramid(float h)
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, h}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}});
    for (int i = 0; i < 4; ++i)
        m.add_triangle(v[0], v[1 + i], v[1 + (i + 1) % 4]);
    return m;
}

// The half-edge invariants, over the elements that are not deleted.
inline void expect_consistent(const SurfaceMesh &m)
{
    for (auto h : m.halfedges()) {
        ASSERT_TRUE(m.next_halfedge(h).is_valid()) << h.idx();
        EXPECT_EQ(m.prev_halfedge(m.next_halfedge(h)), h) << h.idx();
        EXPECT_EQ(m.from_vertex(m.next_halfedge(h)), m.to_vertex(h)) << h.idx();
        EXPECT_EQ(m.face(m.next_halfedge(h)), m.face(h)) << h.idx();
        EXPECT_FALSE(m.is_deleted(m.to_vertex(h))) << h.idx();
        if (!m.is_boundary(h)) {
            EXPECT_FALSE(m.is_deleted(m.face(h))) << h.idx();
        }
    }
    for (auto v : m.vertices()) {
        if (m.is_isolated(v))
            continue;
        EXPECT_EQ(m.from_vertex(m.halfedge(v)), v) << v.idx();
        bool any_boundary = false;
        for (auto h : m.halfedges(v))
            any_boundary = any_boundary || m.is_boundary(h);
        EXPECT_EQ(m.is_boundary(m.halfedge(v)), any_boundary) << v.idx();
    }
    for (auto f : m.faces())
        EXPECT_EQ(m.face(m.halfedge(f)), f) << f.idx();
}

inline long euler_characteristic(const SurfaceMesh &m) { return long(m.n_vertices()) - long(m.n_edges()) + long(m.n_faces()); }

} // namespace mesh_fixtures
