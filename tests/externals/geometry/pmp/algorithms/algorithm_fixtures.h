// Meshes for the algorithm tests and the mesh algorithms' bench: the
// icosahedron, a grid with a texture seam, a UV sphere and a textured quad.
#pragma once

#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/surface_mesh.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace algorithm_fixtures {

using pmp::Face;
using pmp::Halfedge;
using pmp::Point;
using pmp::SurfaceMesh;
using pmp::TexCoord;
using pmp::Vertex;

inline SurfaceMesh icosahedron()
{
    SurfaceMesh m;
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const std::vector<Point> p{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<Vertex> v;
    for (const auto &q : p)
        v.push_back(m.add_vertex(q));
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (const auto &t3 : f)
        m.add_triangle(v[t3[0]], v[t3[1]], v[t3[2]]);
    return m;
}

// The texture coordinate of a corner at p: faces right of x = seam take
// their own chart, shifted by 3 in u, so the column x = seam is a seam.
inline TexCoord grid_uv(const Point &p, bool right_of_seam)
{
    return TexCoord((p[0] + (right_of_seam ? 3.0f : 0.0f)) / 10.0f, p[1] / 10.0f);
}

// An n x n grid of unit squares in the xy-plane (quads, or each split
// along its rising diagonal), optionally with "h:tex" and a seam at x = seam.
inline SurfaceMesh grid(int n, bool triangles, bool with_tex, int seam = 5)
{
    SurfaceMesh m;
    std::vector<Vertex> v;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            v.push_back(m.add_vertex(Point(float(x), float(y), 0)));
    auto at = [&](int x, int y) { return v[y * (n + 1) + x]; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (triangles) {
                m.add_triangle(at(x, y), at(x + 1, y), at(x + 1, y + 1));
                m.add_triangle(at(x, y), at(x + 1, y + 1), at(x, y + 1));
            } else {
                m.add_quad(at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1));
            }
        }
    if (with_tex) {
        auto tex = m.add_halfedge_property<TexCoord>("h:tex", TexCoord(0, 0));
        for (const Face f : m.faces()) {
            float cx = 0;
            int k = 0;
            for (const Vertex w : m.vertices(f)) {
                cx += m.position(w)[0];
                ++k;
            }
            for (const Halfedge h : m.halfedges(f))
                tex[h] = grid_uv(m.position(m.to_vertex(h)), cx / float(k) > float(seam));
        }
    }
    return m;
}

// A unit sphere of rings x segments quads (triangles at the poles) split
// into triangles: 2 + (rings - 1) * segments vertices.
inline SurfaceMesh uv_sphere(int rings = 50, int segments = 50)
{
    SurfaceMesh m;
    const double pi = 3.14159265358979323846;
    std::vector<Vertex> v;
    const Vertex top = m.add_vertex(Point(0, 0, 1));
    for (int r = 1; r < rings; ++r) {
        const double theta = pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2 * pi * s / segments;
            v.push_back(m.add_vertex(Point(float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)), float(std::cos(theta)))));
        }
    }
    const Vertex bottom = m.add_vertex(Point(0, 0, -1));
    auto at = [&](int r, int s) { return v[(r - 1) * segments + (s % segments)]; };
    for (int s = 0; s < segments; ++s)
        m.add_triangle(top, at(1, s), at(1, s + 1));
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            m.add_triangle(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            m.add_triangle(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
    for (int s = 0; s < segments; ++s)
        m.add_triangle(bottom, at(rings - 1, s + 1), at(rings - 1, s));
    return m;
}

// The unit square with "h:tex" equal to each corner's xy.
inline SurfaceMesh textured_quad()
{
    SurfaceMesh m;
    std::vector<Vertex> v{m.add_vertex(Point(0, 0, 0)), m.add_vertex(Point(1, 0, 0)), m.add_vertex(Point(1, 1, 0)),
                          m.add_vertex(Point(0, 1, 0))};
    m.add_quad(v[0], v[1], v[2], v[3]);
    auto tex = m.add_halfedge_property<TexCoord>("h:tex", TexCoord(0, 0));
    for (const Halfedge h : m.halfedges(Face(0))) {
        const Point &p = m.position(m.to_vertex(h));
        tex[h] = TexCoord(p[0], p[1]);
    }
    return m;
}

// Distance of q to the surface, by brute force over every face (a
// triangle mesh), with no tree to trust.
inline float dist_to_surface(const SurfaceMesh &m, const Point &q)
{
    float best = 1e30f;
    for (const Face f : m.faces()) {
        std::vector<Point> c;
        for (const Vertex v : m.vertices(f))
            c.push_back(m.position(v));
        Point nearest;
        best = std::min(best, pmp::dist_point_triangle(q, c[0], c[1], c[2], nearest));
    }
    return best;
}

// Every property name of the mesh, sorted.
inline std::vector<std::string> all_property_names(const SurfaceMesh &m)
{
    std::vector<std::string> names;
    for (const auto &list : {m.vertex_properties(), m.halfedge_properties(), m.edge_properties(), m.face_properties()})
        names.insert(names.end(), list.begin(), list.end());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace algorithm_fixtures
