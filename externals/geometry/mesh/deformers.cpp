/*
 * Changes a mesh in place: subdivision and dimples add vertices and faces, while waves, twists and
 * normalize only move vertices. The twist variants derive a segment from the bounding box and pass
 * it to the one that does the turning; normalize builds a matrix for Mesh::transform. A
 * subdivision level halves the edges first, so that the face pass finds midpoints to connect.
 * Texture coordinates sit on halfedges and belong to the corner the halfedge ends at, so each cut
 * fills in both of its new halfedges.
 */
#include "externals/geometry/mesh/deformers.h"

#include "externals/geometry/mesh/split.h"
#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/normals.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

#include <algorithm>
#include <cmath>

namespace jgeom {

namespace {

using pmp::Edge;
using pmp::Face;
using pmp::Halfedge;
using pmp::TexCoord;
using pmp::Vertex;

constexpr float twoPi = 6.2831855f;
constexpr float degToRad = 0.017453292f;

// A former triangle (6 corners after the edge pass): three cuts between
// neighbouring midpoints leave the middle triangle.
void cutCorners(pmp::SurfaceMesh &m, pmp::HalfedgeProperty<TexCoord> &tex, Halfedge h)
{
    // h has to end at an edge midpoint. It stays on the middle face after a cut, followed by g, so
    // one step reaches the next midpoint; the third cut closes back to the first.
    for (int i = 0; i < 3; ++i) {
        const Halfedge h1 = m.next_halfedge(m.next_halfedge(h));
        const Halfedge g = m.insert_edge(h, h1);
        if (tex) {
            tex[g] = tex[h1];
            tex[m.opposite_halfedge(g)] = tex[h];
        }
        h = m.next_halfedge(h);
    }
}

// Any other face: quads around a new centre vertex, one per former corner.
void quadsAroundCentroid(pmp::SurfaceMesh &m, pmp::HalfedgeProperty<TexCoord> &tex, Face f, Halfedge h)
{
    const pmp::Point c = pmp::centroid(m, f);
    TexCoord mean(0, 0);
    if (tex) {
        float k = 0;
        for (const Halfedge g : m.halfedges(f)) {
            mean += tex[g];
            ++k;
        }
        mean = mean / k;
    }
    size_t remaining = m.valence(f);

    // This cut takes off a triangle at one corner, and the centre vertex placed on it makes that a
    // quad. A former quad arrives with 8 halfedges: this cut and two rounds of the loop below (8,
    // 6, 4) give four quads.
    const Halfedge h1 = m.next_halfedge(m.next_halfedge(h));
    const Halfedge g = m.insert_edge(h, h1);
    if (tex) {
        tex[g] = tex[h1];
        tex[m.opposite_halfedge(g)] = tex[h];
    }
    const Vertex v = m.add_vertex(c);
    const Halfedge r = m.insert_vertex(g, v);
    if (tex) {
        // g now ends at the centre, so its old coordinate has to move on to the next halfedge
        // before g takes the mean.
        tex[m.next_halfedge(g)] = tex[g];
        tex[g] = mean;
        tex[r] = mean;
    }
    // The face left holds h, g (ending at the centre) and the rest of the
    // rim, as many halfedges as before; each cut takes off one more quad
    // until a quad is left.
    while (remaining > 4) {
        const Halfedge to = m.next_halfedge(m.next_halfedge(m.next_halfedge(g)));
        const Halfedge n = m.insert_edge(g, to);
        if (tex) {
            tex[n] = tex[to];
            tex[m.opposite_halfedge(n)] = mean;
        }
        remaining -= 2;
    }
}

void subdivideOnce(Mesh &mesh)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    // Edge and face counts are each read before their loop, so that what a pass appends is not
    // processed again.
    const size_t ne = m.edges_size();
    for (size_t i = 0; i < ne; ++i) {
        const Edge e(static_cast<pmp::IndexType>(i));
        if (m.is_deleted(e))
            continue;
        pmp::poll_cancel(m);
        splitEdge(mesh, e, 0.5f);
    }

    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    const size_t nf = m.faces_size();
    for (size_t i = 0; i < nf; ++i) {
        const Face f(static_cast<pmp::IndexType>(i));
        if (m.is_deleted(f))
            continue;
        pmp::poll_cancel(m);
        const size_t valence = m.valence(f);
        const Halfedge h = m.halfedge(f);
        if (valence == 6 || valence == 7)
            cutCorners(m, tex, h);
        else
            quadsAroundCentroid(m, tex, f, h);
    }
}

// Rodrigues' turn of q about the unit axis n by the angle a (radians).
jc::Vec3 turned(const jc::Vec3 &q, const jc::Vec3 &n, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return q * c + pmp::cross(n, q) * s + n * (pmp::dot(n, q) * (1.0f - c));
}

} // namespace

void simpleSubdivide(Mesh &mesh, std::uint32_t levels)
{
    for (std::uint32_t level = 0; level < levels; ++level)
        subdivideOnce(mesh);
    // New vertices lie on edge midpoints and face centroids, inside the old box, so the cached
    // bounds still hold.
    if (levels > 0)
        mesh.markBVHDirty();
}

void dimples(Mesh &mesh, float offset)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    pmp::face_normals(m);
    auto normals = m.get_face_property<pmp::Normal>("f:normal");
    const size_t nf = m.faces_size();
    for (size_t i = 0; i < nf; ++i) {
        const Face f(static_cast<pmp::IndexType>(i));
        if (m.is_deleted(f))
            continue;
        // Copied before the split, while f is still the face this normal was computed for.
        const pmp::Normal n = normals[f];
        const Vertex v = splitFaceAtCentroid(mesh, f);
        m.position(v) += n * offset;
    }
    mesh.markDirty();
}

void waves(Mesh &mesh, const jc::Vec3 &direction, float frequency, float amplitude, float phase, float falloff,
    bool radial, std::optional<jc::Vec3> center, float rotation)
{
    const float inverseLength = 1.0f / std::sqrt(pmp::dot(direction, direction));
    if (!std::isfinite(inverseLength))
        return; // no direction: nothing moves
    const jc::Vec3 n = direction * inverseLength;
    const jc::Vec3 o = center ? *center : mesh.aabb().center();

    const bool rotated = !(rotation == 0.0f);
    // First row of the rotation by -rotation about n, from the unit quaternion (w, v). A quarter
    // turn about z gives w = 0.7071, v = (0, 0, -0.7071) and row (0, 1, 0), so the wave then runs
    // along y.
    jc::Vec3 row(1, 0, 0);
    if (rotated) {
        const float w = std::cos(-rotation / 2.0f);
        const jc::Vec3 v = n * std::sin(-rotation / 2.0f);
        row = jc::Vec3(1.0f - 2.0f * (v[1] * v[1] + v[2] * v[2]), 2.0f * (v[0] * v[1] - w * v[2]),
            2.0f * (v[0] * v[2] + w * v[1]));
    }

    pmp::SurfaceMesh &m = mesh.pmpMesh();
    for (const Vertex vtx : m.vertices()) {
        pmp::Point &p = m.position(vtx);
        // Taken from p itself, not from its offset to o, so center affects only the falloff and
        // the radial distance.
        float s = rotated ? pmp::dot(row, p) : p[0];
        const jc::Vec3 e = p - o;
        const float a = pmp::dot(e, n);
        const float r2 = pmp::sqrnorm(jc::Vec3(e - n * a));
        // Fades with the squared distance from the axis through o: with falloff 2 the factor is 1
        // - 1/4 = 0.75 at distance 1 and 0 from distance 2 on. A zero or negative falloff means no
        // fading.
        const float factor = falloff > 0 ? 1.0f - std::min(r2 / (falloff * falloff), 1.0f) : 1.0f;
        if (radial)
            s = std::sqrt(r2);
        const float y = std::sin(s * frequency * twoPi + phase) * amplitude * factor;
        p += direction * y;
    }
    mesh.markDirty();
}

void twist(Mesh &mesh, const jc::Vec3 &start, const jc::Vec3 &end, float angle)
{
    const jc::Vec3 axis = end - start;
    const float h = pmp::norm(axis);
    if (!(h > 0) || !std::isfinite(h))
        return; // no axis: nothing turns
    const jc::Vec3 n = axis / h;
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    for (const Vertex v : m.vertices()) {
        pmp::Point &p = m.position(v);
        const jc::Vec3 q = p - start;
        // The share of the way from start to end: at t = 0.5 an angle of 90 turns by 45 degrees.
        // Vertices beyond either end stay where they are.
        const float t = pmp::dot(q, n) / h;
        if (t >= 0 && t <= 1)
            p = start + turned(q, n, t * angle * degToRad);
    }
    mesh.markDirty();
}

void twist(Mesh &mesh, const jc::Vec3 &axis, float angle)
{
    const jc::AABB box = mesh.aabb();
    const jc::Vec3 half = axis * (box.diameter() * 0.5f);
    twist(mesh, box.center() - half, box.center() + half, angle);
}

void twistX(Mesh &mesh, float angle)
{
    const jc::AABB box = mesh.aabb();
    twist(mesh, box.leftCenter(), box.rightCenter(), angle);
}

void twistY(Mesh &mesh, float angle)
{
    const jc::AABB box = mesh.aabb();
    twist(mesh, box.botCenter(), box.topCenter(), angle);
}

void twistZ(Mesh &mesh, float angle)
{
    const jc::AABB box = mesh.aabb();
    twist(mesh, box.frontCenter(), box.backCenter(), angle);
}

void normalize(Mesh &mesh)
{
    const jc::AABB box = mesh.aabb();
    const jc::Vec3 size = box.size();
    const jc::Vec3 c = box.center();
    // The smallest ratio belongs to the largest extent: size (4, 2, 1) gives k = 0.5. A zero
    // extent yields infinity and loses to the others, so a flat mesh is still scaled.
    const float k = std::min({2.0f / size[0], 2.0f / size[1], 2.0f / size[2]});
    if (!std::isfinite(k))
        return; // a point, or no vertex at all
    jc::Mat4 m;
    for (int r = 0; r < 3; ++r) {
        m(r, r) = k;
        // Together with the diagonal this maps p to k * (p - c): with k = 0.5 and c = 3, x = 5
        // becomes 1.
        m(r, 3) = -k * c[r];
    }
    m(3, 3) = 1;
    mesh.transform(m);
}

} // namespace jgeom
