/*
 * Generates ready-made meshes. Generators that take counts raise them to the smallest usable
 * value; most then give a Builder the exact sizes, add vertices and faces and take the result,
 * while icosphere reworks an icosahedron. Neighbouring faces share vertices, but texture
 * coordinates belong to face corners, so where a ring closes the last segment can give the first
 * vertices a different coordinate. Neighbours also run their common edge in opposite directions,
 * as a half-edge mesh requires, and that fixes the corner orders used here.
 */
#include "externals/geometry/mesh/shapes.h"

#include "externals/geometry/mesh/deformers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace jgeom {

namespace {

using pmp::Face;
using pmp::Halfedge;
using pmp::Point;
using pmp::TexCoord;
using pmp::Vertex;

constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

// Builds one shape: reserves its exact counts, adds faces with their corner
// coordinates in list order (a new face's own halfedge ends at its first
// vertex).
class Builder {
public:
    Builder(bool texCoords, size_t vertices, size_t edges, size_t faces)
    {
        mesh_.pmpMesh().reserve(vertices, edges, faces);
        // Without this property tex_ stays an empty handle, and face() then ignores the corners it
        // is given.
        if (texCoords)
            tex_ = mesh_.pmpMesh().add_halfedge_property<TexCoord>("h:tex", TexCoord(0, 0));
    }

    bool texCoords() const { return bool(tex_); }
    Vertex vertex(const Point &p) { return mesh_.pmpMesh().add_vertex(p); }

    Face face(const std::vector<Vertex> &vertices, const std::vector<TexCoord> &corners = {})
    {
        pmp::SurfaceMesh &m = mesh_.pmpMesh();
        const Face f = m.add_face(vertices);
        if (tex_) {
            // The walk starts on the first vertex's corner, so corner i belongs to vertex i.
            // Corners left out keep (0, 0).
            Halfedge h = m.halfedge(f);
            for (const TexCoord &t : corners) {
                tex_[h] = t;
                h = m.next_halfedge(h);
            }
        }
        return f;
    }

    // Returning a member copies it, so the builder's own mesh, which tex_ refers to, stays intact.
    Mesh take() { return mesh_; }

private:
    Mesh mesh_;
    pmp::HalfedgeProperty<TexCoord> tex_;
};

float angleOf(std::uint64_t k, std::uint64_t n) { return (float(k) / float(n)) * twoPi; }

// A vertex of the torus formula; the ring's angle theta runs around y.
Point torusPoint(float phi, float theta, float radius, float thickness)
{
    const float ring = radius + thickness * std::cos(phi);
    return Point(ring * std::sin(theta), thickness * std::sin(phi), ring * std::cos(theta));
}

} // namespace

Mesh uvSphere(std::uint32_t w, std::uint32_t b, bool texCoords)
{
    w = std::max<std::uint32_t>(w, 3);
    b = std::max<std::uint32_t>(b, 2);
    // Two poles and b - 1 rings of w vertices; the edge count is Euler's V + F - 2. For w = 4 and
    // b = 3 that makes 10 vertices, 12 faces and 20 edges.
    const size_t nv = size_t(b - 1) * w + 2, nf = size_t(b) * w;
    Builder s(texCoords, nv, nv + nf - 2, nf);

    std::vector<Vertex> v;
    v.reserve(nv);
    v.push_back(s.vertex(Point(0, 1, 0)));
    for (std::uint32_t j = 1; j < b; ++j) {
        const float phi = (float(j) * pi) / float(b);
        for (std::uint32_t k = 0; k < w; ++k) {
            const float theta = (float(k) * twoPi) / float(w);
            v.push_back(s.vertex(Point(std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi))));
        }
    }
    v.push_back(s.vertex(Point(0, -1, 0)));

    const Vertex top = v.front(), bottom = v.back();
    // Slot 0 holds the top pole, so ring 1 starts at slot 1; valid rings are 1 to b - 1.
    auto at = [&](std::uint32_t ring, std::uint32_t k) { return v[1 + size_t(ring - 1) * w + k]; };
    const float du = 1.0f / float(w), dv = 1.0f / float(b);
    // The vertex coordinate; the seam (segment 0) takes u = 0 in the last segment's faces.
    auto uv = [&](std::uint32_t ring, std::uint32_t k, bool last) {
        // With w = 4 the last segment starts at u = 0.25 and has to end at 0. The usual u = 1 of
        // vertex 0 would squeeze most of the texture backwards into that one segment.
        const float u = (last && k == 0) ? 0.0f : 1.0f - float(k) * du;
        return TexCoord(u, float(ring) * dv);
    };
    // A pole is one vertex but takes another u in each triangle, the middle of its segment: 0.875
    // for segment 0 of 4, between 1 and 0.75.
    auto poleUv = [&](std::uint32_t segment, std::uint32_t ring) {
        return TexCoord(1.0f - (float(segment) + 0.5f) * du, float(ring) * dv);
    };

    for (std::uint32_t j = 1; j <= w; ++j) {
        const std::uint32_t k = j - 1, k1 = j % w;
        const bool last = j == w;
        // The two fans list k and k1 in opposite order, so that both face outwards and fit the
        // quads between them.
        s.face({top, at(1, k1), at(1, k)}, {poleUv(j - 1, 0), uv(1, k1, last), uv(1, k, last)});
        s.face({bottom, at(b - 1, k), at(b - 1, k1)}, {poleUv(j - 1, b), uv(b - 1, k, last), uv(b - 1, k1, last)});
    }
    // Does nothing for b = 2, where both fans meet on the only ring.
    for (std::uint32_t r = 1; r + 1 < b; ++r) {
        for (std::uint32_t j = 1; j <= w; ++j) {
            const std::uint32_t k = j - 1, k1 = j % w;
            const bool last = j == w;
            s.face({at(r, k), at(r, k1), at(r + 1, k1), at(r + 1, k)},
                {uv(r, k, last), uv(r, k1, last), uv(r + 1, k1, last), uv(r + 1, k, last)});
        }
    }
    return s.take();
}

Mesh icosahedron(bool texCoords)
{
    static const Point c_vertices[12] = {{0, 1, 0}, {0, 0.4472136f, -0.8944272f}, {-0.8506509f, 0.4472136f, -0.2763932f},
        {-0.5257311f, 0.4472136f, 0.7236069f}, {0.5257311f, 0.4472136f, 0.7236069f}, {0.8506509f, 0.4472136f, -0.2763932f},
        {-0.5257311f, -0.4472136f, -0.7236069f}, {-0.8506509f, -0.4472136f, 0.2763932f}, {0, -0.4472136f, 0.8944272f},
        {0.8506509f, -0.4472136f, 0.2763932f}, {0.5257311f, -0.4472136f, -0.7236069f}, {0, -1, 0}};
    static const int c_triangles[20][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 1}, {1, 10, 6}, {1, 6, 2},
        {2, 6, 7}, {2, 7, 3}, {3, 7, 8}, {3, 8, 4}, {4, 8, 9}, {4, 9, 5}, {5, 9, 10}, {5, 10, 1}, {11, 7, 6}, {11, 8, 7},
        {11, 9, 8}, {11, 10, 9}, {11, 6, 10}};
    // Corner coordinates as steps (m, k) of c_uvStep: u = m·s, v = 1 − k·t.
    static const int c_uvs[20][3][2] = {{{1, 3}, {0, 2}, {2, 2}}, {{3, 3}, {2, 2}, {4, 2}}, {{5, 3}, {4, 2}, {6, 2}},
        {{7, 3}, {6, 2}, {8, 2}}, {{9, 3}, {8, 2}, {10, 2}}, {{10, 2}, {9, 1}, {11, 1}}, {{0, 2}, {1, 1}, {2, 2}},
        {{2, 2}, {1, 1}, {3, 1}}, {{2, 2}, {3, 1}, {4, 2}}, {{4, 2}, {3, 1}, {5, 1}}, {{4, 2}, {5, 1}, {6, 2}},
        {{6, 2}, {5, 1}, {7, 1}}, {{6, 2}, {7, 1}, {8, 2}}, {{8, 2}, {7, 1}, {9, 1}}, {{8, 2}, {9, 1}, {10, 2}},
        {{2, 0}, {3, 1}, {1, 1}}, {{4, 0}, {5, 1}, {3, 1}}, {{6, 0}, {7, 1}, {5, 1}}, {{8, 0}, {9, 1}, {7, 1}},
        {{10, 0}, {11, 1}, {9, 1}}};
    // Row f of c_uvs belongs to row f of c_triangles. The first corner, steps (1, 3), lands on u =
    // 0.09091 and v = 1 - 3 * 0.157461 = 0.527617. Vertex 0 gets a different u in each of its five
    // triangles, steps 1, 3, 5, 7 and 9.
    const TexCoord c_uvStep(0.09091f, 0.157461f);

    Builder s(texCoords, 12, 30, 20);
    std::vector<Vertex> v;
    for (const Point &p : c_vertices)
        v.push_back(s.vertex(p));
    for (int f = 0; f < 20; ++f) {
        std::vector<TexCoord> corners;
        for (int c = 0; c < 3; ++c)
            corners.emplace_back(float(c_uvs[f][c][0]) * c_uvStep[0], 1.0f - float(c_uvs[f][c][1]) * c_uvStep[1]);
        s.face({v[c_triangles[f][0]], v[c_triangles[f][1]], v[c_triangles[f][2]]}, corners);
    }
    return s.take();
}

Mesh icosphere(std::uint32_t level, bool texCoords)
{
    Mesh mesh = icosahedron(texCoords);
    // Level 0 counts as 1, which also keeps the unsigned subtraction from wrapping. Each further
    // level makes four triangles of one: level 3 gives 20 * 16 = 320.
    simpleSubdivide(mesh, std::max<std::uint32_t>(level, 1) - 1);
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    // Subdivision leaves the new vertices on the flat faces; they are pushed out to distance 1
    // only here, after the last level. None of them lies at the origin, so the division is
    // defined.
    for (const Vertex v : m.vertices()) {
        Point &p = m.position(v);
        p *= 1.0f / std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    }
    mesh.markDirty();
    return mesh;
}

Mesh cube(bool texCoords)
{
    static const Point c_verts[8] = {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1},
        {1, 1, -1}};
    // Per face, four vertex indices and then the four matching c_uvs indices. Vertex 0 takes entry
    // 12 in the first face and entry 6 in the other two that touch it.
    static const int c_quads[6][2][4] = {{{0, 3, 2, 1}, {12, 0, 3, 13}}, {{4, 5, 6, 7}, {10, 11, 2, 1}},
        {{3, 7, 6, 2}, {0, 1, 2, 3}}, {{0, 1, 5, 4}, {6, 8, 9, 7}}, {{1, 2, 6, 5}, {5, 3, 2, 4}}, {{0, 4, 7, 3}, {6, 7, 1, 0}}};
    static const TexCoord c_uvs[14] = {{0.375f, 0.5f}, {0.625f, 0.5f}, {0.625f, 0.25f}, {0.375f, 0.25f}, {0.625f, 0.0f},
        {0.375f, 0.0f}, {0.375f, 0.75f}, {0.625f, 0.75f}, {0.375f, 1.0f}, {0.625f, 1.0f}, {0.875f, 0.5f}, {0.875f, 0.25f},
        {0.125f, 0.5f}, {0.125f, 0.25f}};

    Builder s(texCoords, 8, 12, 6);
    std::vector<Vertex> v;
    for (const Point &p : c_verts)
        v.push_back(s.vertex(p));
    for (const auto &q : c_quads)
        s.face({v[q[0][0]], v[q[0][1]], v[q[0][2]], v[q[0][3]]},
            {c_uvs[q[1][0]], c_uvs[q[1][1]], c_uvs[q[1][2]], c_uvs[q[1][3]]});
    return s.take();
}

Mesh plane(std::uint32_t n, bool texCoords)
{
    n = std::max<std::uint32_t>(n, 1);
    const size_t row = size_t(n) + 1;
    // n = 2 gives 9 vertices, 12 edges and 4 faces.
    Builder s(texCoords, row * row, 2 * size_t(n) * row, size_t(n) * n);
    const float step = 2.0f / float(n);
    std::vector<Vertex> v;
    v.reserve(row * row);
    float z = -1;
    // Vertex (d, i) lands in slot d * row + i, which at() relies on. Coordinates are summed step
    // by step, so the far edges lie at 1 up to rounding.
    for (size_t d = 0; d < row; ++d) {
        float x = -1;
        for (size_t i = 0; i < row; ++i) {
            v.push_back(s.vertex(Point(x, 0, z)));
            x += step;
        }
        z += step;
    }
    const float inv = 1.0f / float(n);
    auto uv = [&](size_t d, size_t i) { return TexCoord(float(i) * inv, float(d) * inv); };
    auto at = [&](size_t d, size_t i) { return v[d * row + i]; };
    // Corners go along +z first and then +x, which makes the faces look towards +y.
    for (size_t d = 0; d < n; ++d)
        for (size_t i = 0; i < n; ++i)
            s.face({at(d, i), at(d + 1, i), at(d + 1, i + 1), at(d, i + 1)},
                {uv(d, i), uv(d + 1, i), uv(d + 1, i + 1), uv(d, i + 1)});
    return s.take();
}

Mesh cylinder(std::uint64_t n, float radius, float height, bool texCoords)
{
    n = std::max<std::uint64_t>(n, 3);
    Builder s(texCoords, 2 * n, 3 * n, n + 2);
    std::vector<Vertex> bottom, top;
    std::vector<TexCoord> side, cap; // per vertex, by index
    const float du = 1.0f / float(n);
    for (std::uint64_t k = 0; k < n; ++k) {
        const float a = angleOf(k, n);
        const float c = std::cos(a), sn = std::sin(a);
        // Bottom and top vertices are created in turn, so pair k has the indices 2k and 2k + 1.
        // side and cap are filled in the same order, and vertexAt and cap[v.idx()] depend on it.
        bottom.push_back(s.vertex(Point(radius * c, -height / 2, radius * sn)));
        top.push_back(s.vertex(Point(radius * c, height / 2, radius * sn)));
        const float u = 1.0f - float(k) * du;
        side.emplace_back(u, 0.5f);
        // Radius 0.24 keeps the two cap discs apart, u 0.51 to 0.99 for the bottom and 0.01 to
        // 0.49 for the top, and both clear of the side strip at v 0 to 0.5.
        cap.emplace_back(0.75f + 0.24f * c, 0.75f - 0.24f * sn);
        side.emplace_back(u, 0.0f);
        cap.emplace_back(0.25f + 0.24f * c, 0.75f + 0.24f * sn);
    }
    auto vertexAt = [&](std::uint64_t i) { return (i & 1) ? top[i / 2] : bottom[i / 2]; };
    for (std::uint64_t i = 0; i < n; ++i) {
        // For n = 3 the last side (i = 2) has the ids 5, 1, 0, 4. Ids 1 and 0 are the first pair
        // again; their u of 1 is replaced by 0 below, so that this side covers u from 1/3 down to
        // 0.
        const std::uint64_t ids[4] = {2 * i + 1, (2 * i + 3) % (2 * n), (2 * i + 2) % (2 * n), 2 * i};
        std::vector<Vertex> verts;
        std::vector<TexCoord> corners;
        for (const std::uint64_t id : ids) {
            verts.push_back(vertexAt(id));
            TexCoord t = side[id];
            if (i == n - 1 && id < 2)
                t[0] = 0.0f;
            corners.push_back(t);
        }
        s.face(verts, corners);
    }
    // Has to wait until the sides are built, since vertexAt reads top by position. Reversed, the
    // top ring faces up, while the bottom ring in rising angle faces down. cap is looked up by
    // vertex index and is unaffected by the new order.
    std::reverse(top.begin(), top.end());
    std::vector<TexCoord> topCaps, bottomCaps;
    for (const Vertex v : top)
        topCaps.push_back(cap[v.idx()]);
    for (const Vertex v : bottom)
        bottomCaps.push_back(cap[v.idx()]);
    s.face(top, topCaps);
    s.face(bottom, bottomCaps);
    return s.take();
}

Mesh cone(std::uint64_t n, float radius, float height, bool texCoords)
{
    n = std::max<std::uint64_t>(n, 3);
    Builder s(texCoords, n + 1, 2 * n, n + 1);
    std::vector<Vertex> base;
    std::vector<TexCoord> side, cap;
    for (std::uint64_t k = 0; k < n; ++k) {
        const float a = angleOf(k, n);
        const float c = std::cos(a), sn = std::sin(a);
        base.push_back(s.vertex(Point(radius * c, -height / 2, radius * sn)));
        // The sides are mapped as a disc seen along the axis, with the apex at its centre. Cosine
        // and sine close on themselves, so no segment needs a seam correction.
        side.emplace_back(0.25f + 0.24f * c, 0.25f + 0.24f * sn);
        cap.emplace_back(0.75f + 0.24f * c, 0.25f + 0.24f * sn);
    }
    const Vertex apex = s.vertex(Point(0, height / 2, 0));
    const TexCoord apexSide(0.25f, 0.25f);
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t i1 = (i + 1) % n;
        // i1 comes before i, against the direction of the base ring, so that base can be added as
        // listed.
        s.face({base[i1], base[i], apex}, {side[i1], side[i], apexSide});
    }
    s.face(base, cap);
    return s.take();
}

Mesh torus(std::uint32_t b, std::uint32_t m, float radius, float thickness, bool texCoords)
{
    b = std::max<std::uint32_t>(b, 3);
    m = std::max<std::uint32_t>(m, 3);
    const size_t count = size_t(b) * m;
    Builder s(texCoords, count, 2 * count, count);
    std::vector<Vertex> v;
    std::vector<TexCoord> uv;
    v.reserve(count);
    const float du = 1.0f / float(m), dv = 1.0f / float(b);
    for (std::uint32_t i = 0; i < b; ++i) {
        // The offset of pi puts row 0, where v wraps, on the inner side of the ring, at radius -
        // thickness from the y axis.
        const float phi = angleOf(i, b) + pi;
        for (std::uint32_t j = 0; j < m; ++j) {
            v.push_back(s.vertex(torusPoint(phi, angleOf(j, m), radius, thickness)));
            uv.emplace_back(float(j) * du, 1.0f - float(i) * dv);
        }
    }
    for (std::uint32_t i = 0; i < b; ++i) {
        const std::uint32_t i1 = (i + 1) % b;
        for (std::uint32_t j = 0; j < m; ++j) {
            const std::uint32_t j1 = (j + 1) % m;
            const std::uint32_t rows[4] = {i, i, i1, i1}, cols[4] = {j, j1, j1, j};
            std::vector<Vertex> verts;
            std::vector<TexCoord> corners;
            for (int c = 0; c < 4; ++c) {
                const size_t id = size_t(rows[c]) * m + cols[c];
                verts.push_back(v[id]);
                TexCoord t = uv[id];
                // The last row and column wrap round to index 0. With b = 4 the last row starts at
                // v = 0.25 and would jump to 1, so its wrapped corners take 0; around the ring the
                // wrapped corners take u = 1 instead of 0.
                if (i == b - 1 && rows[c] == 0)
                    t[1] = 0.0f;
                if (j == m - 1 && cols[c] == 0)
                    t[0] = 1.0f;
                corners.push_back(t);
            }
            s.face(verts, corners);
        }
    }
    return s.take();
}

Mesh halfTorus(std::uint32_t b, std::uint32_t m, float radius, float thickness, bool texCoords)
{
    b = std::max<std::uint32_t>(b, 3);
    m = std::max<std::uint32_t>(m, 2);
    // b * (m - 1) quads and two end caps. b = 3 and m = 2 give 6 vertices, 5 faces and 9 edges,
    // the counts of a triangular prism.
    const size_t count = size_t(b) * m, nf = size_t(b) * (m - 1) + 2;
    Builder s(texCoords, count, count + nf - 2, nf);
    std::vector<Vertex> v, firstEnd, secondEnd;
    std::vector<TexCoord> side, cap;
    // The half ring uses u from 0.5 to 1: j = m - 1 gives (m - 1) / (2m - 2) + 0.5 = 1. It does
    // not close along u, so unlike in torus only v needs a wrap correction.
    const float du = 1.0f / float(2 * m - 2), dv = 1.0f / float(b);
    for (std::uint32_t i = 0; i < b; ++i) {
        const float phi = angleOf(i, b) + pi;
        const float c = std::cos(phi), sn = std::sin(phi);
        for (std::uint32_t j = 0; j < m; ++j) {
            // The m positions include both ends, hence m - 1 steps; the minimum of 2 for m keeps
            // the divisor above zero.
            const float theta = (float(j) / float(m - 1)) * pi;
            const Vertex vtx = s.vertex(torusPoint(phi, theta, radius, thickness));
            v.push_back(vtx);
            side.emplace_back(float(j) * du + 0.5f, 1.0f - float(i) * dv);
            if (j == 0) {
                firstEnd.push_back(vtx);
                cap.emplace_back(0.25f + 0.24f * c, 0.25f - 0.24f * sn);
            } else if (j == m - 1) {
                secondEnd.push_back(vtx);
                cap.emplace_back(0.25f - 0.24f * c, 0.75f - 0.24f * sn);
            } else {
                // Filler that no face reads; it keeps cap in step with the vertex indices.
                cap.emplace_back(0.0f, 0.0f);
            }
        }
    }
    for (std::uint32_t i = 0; i < b; ++i) {
        const std::uint32_t i1 = (i + 1) % b;
        for (std::uint32_t k = 0; k + 1 < m; ++k) {
            const std::uint32_t rows[4] = {i, i, i1, i1}, cols[4] = {k, k + 1, k + 1, k};
            std::vector<Vertex> verts;
            std::vector<TexCoord> corners;
            for (int c = 0; c < 4; ++c) {
                const size_t id = size_t(rows[c]) * m + cols[c];
                verts.push_back(v[id]);
                TexCoord t = side[id];
                if (i == b - 1 && rows[c] == 0)
                    t[1] = 0.0f;
                corners.push_back(t);
            }
            s.face(verts, corners);
        }
    }
    // The caps close the tube from opposite ends, so one ring is reversed to make its edges run
    // against those of the adjoining quads.
    std::reverse(secondEnd.begin(), secondEnd.end());
    for (const auto *end : {&firstEnd, &secondEnd}) {
        std::vector<TexCoord> corners;
        for (const Vertex vtx : *end)
            corners.push_back(cap[vtx.idx()]);
        s.face(*end, corners);
    }
    return s.take();
}

} // namespace jgeom
