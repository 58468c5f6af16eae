/*
 * Computes unit normals from cross products, using two edges for a triangle and a sum over the
 * boundary for other polygons. Vertex and corner normals walk round a vertex and add each face's
 * normal times its angle there, leaving out boundary halfedges and corners too short to have an
 * angle. The two bulk functions obtain the property array before they compute, so a name held by
 * another type fails before a normal is written.
 */
#include "externals/geometry/pmp/algorithms/normals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pmp {

namespace {

constexpr Scalar float_min = std::numeric_limits<Scalar>::min();

bool is_triangle(const SurfaceMesh &mesh, Halfedge h)
{
    return mesh.next_halfedge(mesh.next_halfedge(mesh.next_halfedge(h))) == h;
}

// The angle between d1 and d2, or a negative value when either is too
// short to have one.
Scalar angle_between(const Point &d1, const Point &d2)
{
    // Very short edges underflow here: two of length 1e-12 give a product of 1e-48, which is zero
    // in float, and the caller skips the corner. The clamp below keeps a rounded cosine above 1
    // from making acos return NaN.
    const Scalar denom = std::sqrt(sqrnorm(d1) * sqrnorm(d2));
    if (!(denom > float_min))
        return -1;
    const Scalar cosine = std::clamp(dot(d1, d2) / denom, Scalar(-1), Scalar(1));
    return std::acos(cosine);
}

} // namespace

Normal face_normal(const SurfaceMesh &mesh, Face f)
{
    const Halfedge h = mesh.halfedge(f);
    if (is_triangle(mesh, h)) {
        const Halfedge h1 = mesh.next_halfedge(h);
        const Point &p0 = mesh.position(mesh.to_vertex(h));
        const Point &p1 = mesh.position(mesh.to_vertex(h1));
        const Point &p2 = mesh.position(mesh.to_vertex(mesh.next_halfedge(h1)));
        return normalize(cross(Point(p2 - p1), Point(p0 - p1)));
    }
    Normal n(0, 0, 0);
    // The products add up to twice the polygon's area vector wherever the origin lies: (0, 0, 2)
    // for a unit square. A polygon that is not flat gets an averaged direction.
    for (const Halfedge g : mesh.halfedges(f))
        n += cross(mesh.position(mesh.from_vertex(g)), mesh.position(mesh.to_vertex(g)));
    return normalize(n);
}

Normal vertex_normal(const SurfaceMesh &mesh, Vertex v)
{
    Normal n(0, 0, 0);
    if (mesh.is_isolated(v))
        return n;
    const Point &p0 = mesh.position(v);
    // Weighting by angle makes the result independent of how a flat side is cut: a cube corner
    // gets pi/2 from each side, split into triangles or not.
    for (const Halfedge h : mesh.halfedges(v)) {
        if (mesh.is_boundary(h))
            continue;
        const Point d1 = mesh.position(mesh.to_vertex(h)) - p0;
        const Point d2 = mesh.position(mesh.from_vertex(mesh.prev_halfedge(h))) - p0;
        const Scalar angle = angle_between(d1, d2);
        if (angle < 0)
            continue;
        const Normal nf = is_triangle(mesh, h) ? normalize(cross(d1, d2)) : face_normal(mesh, mesh.face(h));
        n += angle * nf;
    }
    return normalize(n);
}

Normal corner_normal(const SurfaceMesh &mesh, Halfedge h, Scalar crease_angle)
{
    // The lower bound is compared in double, the upper in float against 179
    // (not pi): callers pass degrees times pi/180, so anything past a
    // half-turn still takes the crease path up to there.
    if (double(crease_angle) < 0.01)
        return mesh.is_boundary(h) ? Normal(0, 0, 0) : face_normal(mesh, mesh.face(h));
    const Vertex v = mesh.to_vertex(h);
    // Tested before the boundary check, so on this path a boundary halfedge still gets the vertex
    // normal; on the other paths it gets zero.
    if (crease_angle > Scalar(179))
        return vertex_normal(mesh, v);
    if (mesh.is_boundary(h))
        return Normal(0, 0, 0);

    const Scalar cos_crease = std::cos(crease_angle);
    const Normal N = face_normal(mesh, mesh.face(h));
    const Point &p0 = mesh.position(v);
    Normal n(0, 0, 0);
    Halfedge hc = h;
    do {
        if (!mesh.is_boundary(hc)) {
            const Point d1 = mesh.position(mesh.to_vertex(mesh.next_halfedge(hc))) - p0;
            const Point d2 = mesh.position(mesh.from_vertex(hc)) - p0;
            const Normal nf = is_triangle(mesh, hc) ? normalize(cross(d1, d2)) : face_normal(mesh, mesh.face(hc));
            // The larger cosine is the smaller angle. On a cube a crease of 60 degrees gives 0.5,
            // the neighbouring sides' 0 fails, and the corner keeps its flat normal.
            if (dot(N, nf) >= cos_crease) {
                const Scalar angle = angle_between(d1, d2);
                if (angle >= 0)
                    n += angle * nf;
            }
        }
        // hc keeps pointing at v: the next halfedge leaves v and its opposite comes back. The walk
        // therefore crosses boundary gaps too and ends at h.
        hc = mesh.opposite_halfedge(mesh.next_halfedge(hc));
    } while (hc != h);
    return normalize(n);
}

namespace {

// The caller's array under that name is never replaced: another element
// type is refused.
template <typename H> Property<Normal> normal_property(SurfaceMesh &mesh, const char *function, const char *name)
{
    Property<Normal> p;
    bool taken;
    if constexpr (std::is_same_v<H, Vertex>) {
        p = mesh.get_vertex_property<Normal>(name);
        taken = mesh.has_vertex_property(name);
    } else {
        p = mesh.get_face_property<Normal>(name);
        taken = mesh.has_face_property(name);
    }
    if (p)
        return p;
    // The lookup found no array of normals, so a name in use here must hold another type.
    if (taken)
        throw InvalidInputException(std::string(function) + ": Property " + name + " has another type.");
    if constexpr (std::is_same_v<H, Vertex>)
        return mesh.add_vertex_property<Normal>(name, Normal(0, 0, 0));
    else
        return mesh.add_face_property<Normal>(name, Normal(0, 0, 0));
}

} // namespace

void vertex_normals(SurfaceMesh &mesh)
{
    auto vnormal = normal_property<Vertex>(mesh, "vertex_normals", "v:normal");
    for (const Vertex v : mesh.vertices())
        vnormal[v.idx()] = vertex_normal(mesh, v);
}

void face_normals(SurfaceMesh &mesh)
{
    auto fnormal = normal_property<Face>(mesh, "face_normals", "f:normal");
    for (const Face f : mesh.faces())
        fnormal[f.idx()] = face_normal(mesh, f);
}

} // namespace pmp
