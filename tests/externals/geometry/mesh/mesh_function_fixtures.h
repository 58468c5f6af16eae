// Small hand-built meshes for the mesh function tests.
#pragma once

#include "externals/geometry/mesh/mesh.h"

#include <string>
#include <vector>

namespace mesh_function_fixtures {

using pmp::Face;
using pmp::Halfedge;
using pmp::Point;
using pmp::SurfaceMesh;
using pmp::TexCoord;
using pmp::Vertex;

inline std::vector<Vertex> addPoints(SurfaceMesh &m, const std::vector<Point> &points)
{
    std::vector<Vertex> v;
    for (const Point &p : points)
        v.push_back(m.add_vertex(p));
    return v;
}

// Corner i at ((i & 1), (i >> 1) & 1, (i >> 2) & 1) · size + lower.
inline std::vector<Point> boxCorners(float lower, float size)
{
    std::vector<Point> p;
    for (int i = 0; i < 8; ++i)
        p.emplace_back(lower + size * float(i & 1), lower + size * float((i >> 1) & 1), lower + size * float((i >> 2) & 1));
    return p;
}

// Six quads facing outward.
inline jgeom::Mesh box(float lower = -0.5f, float size = 1.0f)
{
    jgeom::Mesh mesh;
    SurfaceMesh &m = mesh.pmpMesh();
    const auto v = addPoints(m, boxCorners(lower, size));
    const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto &q : quads)
        m.add_quad(v[q[0]], v[q[1]], v[q[2]], v[q[3]]);
    return mesh;
}

// One face through the points in order.
inline jgeom::Mesh polygon(const std::vector<Point> &points)
{
    jgeom::Mesh mesh;
    mesh.pmpMesh().add_face(addPoints(mesh.pmpMesh(), points));
    return mesh;
}

// A regular n-gon of radius 1 in z = 0, counter-clockwise seen from +z.
inline std::vector<Point> regularPolygon(int n)
{
    std::vector<Point> p;
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831855f * float(k) / float(n);
        p.emplace_back(std::cos(a), std::sin(a), 0.0f);
    }
    return p;
}

// Gives every corner its own coordinate: (face index, corner position in
// the face's walk) scaled down.
inline pmp::HalfedgeProperty<TexCoord> numberCorners(SurfaceMesh &m)
{
    auto tex = m.halfedge_property<TexCoord>("h:tex", TexCoord(0, 0));
    for (const Face f : m.faces()) {
        int k = 0;
        for (const Halfedge h : m.halfedges(f))
            tex[h] = TexCoord(0.1f * float(f.idx()) + 0.01f, 0.1f * float(k++) + 0.02f);
    }
    return tex;
}

// The halfedge of f ending at v, or the invalid one.
inline Halfedge cornerOf(const SurfaceMesh &m, Face f, Vertex v)
{
    for (const Halfedge h : m.halfedges(f))
        if (m.to_vertex(h) == v)
            return h;
    return Halfedge();
}

inline bool hasName(const std::vector<std::string> &names, const std::string &name)
{
    for (const auto &n : names)
        if (n == name)
            return true;
    return false;
}

// Every property name of the mesh, prefixed by its element kind's letter.
inline std::vector<std::string> allPropertyNames(const SurfaceMesh &m)
{
    std::vector<std::string> all;
    for (const auto &n : m.vertex_properties()) all.push_back("V " + n);
    for (const auto &n : m.halfedge_properties()) all.push_back("H " + n);
    for (const auto &n : m.edge_properties()) all.push_back("E " + n);
    for (const auto &n : m.face_properties()) all.push_back("F " + n);
    return all;
}

} // namespace mesh_function_fixtures
