/*
 * Measures polygon and triangle meshes, finds nearest points on segments and triangles, and can
 * replace a mesh by its dual. Larger results are built from smaller ones: face_area feeds the
 * surface, edge and vertex shares and the mesh centroid, and laplace combines cotan_weight with
 * voronoi_area. The functions share no state, and dual is the one that changes its mesh. The
 * cotangent code widens positions to double and skips triangles of almost no area, because that
 * area is its divisor.
 */
#include "externals/geometry/pmp/algorithms/differential_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pmp {

namespace {

using DPoint = Matrix<double, 3, 1>;

constexpr Scalar float_min = std::numeric_limits<Scalar>::min();
constexpr double double_min = std::numeric_limits<double>::min();

DPoint wide(const Point &p) { return DPoint(p); }

} // namespace

Scalar triangle_area(const Point &p0, const Point &p1, const Point &p2)
{
    return Scalar(0.5) * norm(cross(Point(p1 - p0), Point(p2 - p0)));
}

// Cross products of successive corners add up to twice the area vector, wherever the origin lies,
// because the loop is closed. The unit square (0,0), (1,0), (1,1), (0,1) gives z parts 0, 1, 1, 0,
// and half of 2 is 1.
Scalar face_area(const SurfaceMesh &mesh, Face f)
{
    Point s(0, 0, 0);
    for (const Halfedge h : mesh.halfedges(f))
        s += cross(mesh.position(mesh.from_vertex(h)), mesh.position(mesh.to_vertex(h)));
    return Scalar(0.5) * norm(s);
}

Scalar surface_area(const SurfaceMesh &mesh)
{
    Scalar area = 0;
    for (const Face f : mesh.faces())
        area += face_area(mesh, f);
    return area;
}

Scalar edge_area(const SurfaceMesh &mesh, Edge e)
{
    Scalar area = 0;
    for (unsigned int i = 0; i < 2; ++i) {
        const Face f = mesh.face(mesh.halfedge(e, i));
        if (f.is_valid())
            area += face_area(mesh, f) / Scalar(mesh.valence(f));
    }
    return area;
}

Scalar voronoi_area(const SurfaceMesh &mesh, Vertex v)
{
    Scalar area = 0;
    for (const Face f : mesh.faces(v))
        area += face_area(mesh, f) / Scalar(mesh.valence(f));
    return area;
}

Scalar voronoi_area_mixed(const SurfaceMesh &mesh, Vertex v)
{
    Scalar area = 0;
    if (mesh.is_isolated(v))
        return area;
    // Cotangents of near-degenerate triangles are clamped, so one sliver
    // cannot dominate the sum.
    constexpr Scalar cot_max = Scalar(19.1);
    // With v as p, h leads to q, the next halfedge to r and the third back to p; this holds for
    // triangles only.
    for (const Halfedge h : mesh.halfedges(v)) {
        if (mesh.is_boundary(h))
            continue;
        const Halfedge h1 = mesh.next_halfedge(h);
        const DPoint p = wide(mesh.position(mesh.to_vertex(mesh.next_halfedge(h1))));
        const DPoint q = wide(mesh.position(mesh.to_vertex(h)));
        const DPoint r = wide(mesh.position(mesh.to_vertex(h1)));
        const DPoint pq = q - p;
        const DPoint pr = r - p;
        const DPoint qr = r - q;
        const double twice_area = norm(cross(pq, pr));
        // The negated comparison skips a NaN area as well.
        if (!(twice_area > double_min))
            continue;
        double contribution;
        // An obtuse angle at p gives v half of the triangle, one at q or r a quarter.
        if (dot(pq, pr) < 0.0) {
            contribution = twice_area * 0.25;
        } else if (dot(pq, qr) > 0.0 || dot(qr, pr) < 0.0) {
            contribution = twice_area * 0.125;
        } else {
            // Each edge at p is weighted by the cotangent of the angle opposite it. For p (0,0), q
            // (1,0), r (0,1) both cotangents are 1 and the share is (1 + 1) / 8 = 0.25, half of
            // the area 0.5, so it meets the obtuse case without a jump.
            const Scalar cot_q = std::clamp(Scalar(-dot(pq, qr) / twice_area), -cot_max, cot_max);
            const Scalar cot_r = std::clamp(Scalar(dot(qr, pr) / twice_area), -cot_max, cot_max);
            contribution = (double(cot_r) * sqrnorm(pq) + double(cot_q) * sqrnorm(pr)) * 0.125;
        }
        area = Scalar(double(area) + contribution);
    }
    return area;
}

// Adds the signed volumes of the tetrahedra from the origin to each face; on a closed,
// consistently oriented mesh the parts outside cancel. The absolute value makes inward and outward
// orientation equal. With a boundary the sum depends on where the origin lies.
Scalar volume(const SurfaceMesh &mesh)
{
    if (!mesh.is_triangle_mesh())
        throw InvalidInputException("Input is not a triangle mesh!");
    Scalar acc = 0;
    for (const Face f : mesh.faces()) {
        const Halfedge h0 = mesh.halfedge(f);
        const Halfedge h1 = mesh.next_halfedge(h0);
        const Halfedge h2 = mesh.next_halfedge(h1);
        const Point &p0 = mesh.position(mesh.to_vertex(h0));
        const Point &p1 = mesh.position(mesh.to_vertex(h1));
        const Point &p2 = mesh.position(mesh.to_vertex(h2));
        acc += dot(cross(p0, p1), p2) * Scalar(1.0f / 6.0f);
    }
    return std::fabs(acc);
}

Point centroid(const SurfaceMesh &mesh, Face f)
{
    Point c(0, 0, 0);
    Scalar n = 0;
    for (const Vertex v : mesh.vertices(f)) {
        c += mesh.position(v);
        ++n;
    }
    return c / n;
}

Point centroid(const SurfaceMesh &mesh)
{
    Point c(0, 0, 0);
    Scalar area = 0;
    for (const Face f : mesh.faces()) {
        const Scalar a = face_area(mesh, f);
        area += a;
        c += a * centroid(mesh, f);
    }
    return c / area;
}

// Each face becomes a vertex at its centroid and each vertex a polygon through the faces around
// it. The result grows in tmp, with f:vertex mapping old faces to new vertices.
void dual(SurfaceMesh &mesh)
{
    // Refused before anything is added: such a vertex has no dual polygon.
    for (const Vertex v : mesh.vertices()) {
        size_t n = 0;
        for ([[maybe_unused]] const Face f : mesh.faces(v))
            ++n;
        if (n < 3)
            throw InvalidInputException("dual: Vertex with fewer than three faces.");
    }

    SurfaceMesh tmp;
    auto fvertex = mesh.add_face_property<Vertex>("f:vertex", Vertex());
    // Thrown outside the try, so the handler cannot remove a property of this name that the caller
    // owns.
    if (!fvertex)
        throw InvalidInputException("dual: Property f:vertex already exists.");
    try {
        for (const Face f : mesh.faces())
            fvertex[f] = tmp.add_vertex(centroid(mesh, f));
        std::vector<Vertex> vertices;
        for (const Vertex v : mesh.vertices()) {
            vertices.clear();
            for (const Face f : mesh.faces(v))
                vertices.push_back(fvertex[f]);
            tmp.add_face(vertices);
        }
    } catch (...) {
        mesh.remove_face_property(fvertex);
        throw;
    }
    mesh.assign(tmp);
}

// Dot over cross length is the cotangent at the apex p2. Two equilateral triangles give 0.577 +
// 0.577 = 1.155; a right angle adds 0 and an obtuse one a negative value. A boundary side adds
// nothing.
double cotan_weight(const SurfaceMesh &mesh, Edge e)
{
    double weight = 0.0;
    const Halfedge h0 = mesh.halfedge(e, 0);
    const Halfedge h1 = mesh.halfedge(e, 1);
    const DPoint p0 = wide(mesh.position(mesh.to_vertex(h0)));
    const DPoint p1 = wide(mesh.position(mesh.to_vertex(h1)));
    for (const Halfedge h : {h0, h1}) {
        if (mesh.is_boundary(h))
            continue;
        const DPoint p2 = wide(mesh.position(mesh.to_vertex(mesh.next_halfedge(h))));
        const DPoint d0 = p0 - p2;
        const DPoint d1 = p1 - p2;
        const double d = norm(cross(d0, d1));
        if (d > double_min)
            weight += dot(d0, d1) / d;
    }
    return weight;
}

// Sums w (neighbour - v) by collecting the weights and subtracting v once. The 2 in the divisor
// makes up for cotan_weight not being halved. An isolated vertex returns zero early, as it has no
// area to divide by.
Point laplace(const SurfaceMesh &mesh, Vertex v)
{
    Point l(0, 0, 0);
    if (mesh.is_isolated(v))
        return l;
    Scalar sum_weights = 0;
    for (const Halfedge h : mesh.halfedges(v)) {
        const double w = cotan_weight(mesh, mesh.edge(h));
        sum_weights = Scalar(double(sum_weights) + w);
        l += Scalar(w) * mesh.position(mesh.to_vertex(h));
    }
    l -= sum_weights * mesh.position(v);
    return l / (Scalar(2) * voronoi_area(mesh, v));
}

Scalar dist_point_line_segment(const Point &p, const Point &v0, const Point &v1, Point &nearest_point)
{
    const Point d1 = p - v0;
    const Point d2 = v1 - v0;
    Point min_v(v0);
    // t holds the squared length first, then the parameter. For v0 (0,0,0), v1 (4,0,0), p (1,3,0)
    // it goes from 16 to 4 / 16 = 0.25, giving (1,0,0) at distance 3. A segment of almost no
    // length answers v0.
    Scalar t = dot(d2, d2);
    if (t > float_min) {
        t = dot(d1, d2) / t;
        if (t > 1)
            min_v = v1;
        else if (t > 0)
            min_v = v0 + t * d2;
    }
    nearest_point = min_v;
    return norm(Point(p - min_v));
}

namespace {

// X + tau (Y - X).
Point on_segment(const Point &x, const Point &y, Scalar tau) { return x + tau * Point(y - x); }

// Gives 0 at x and 1 at y, unclamped. x and y must differ; dist_point_triangle handles degenerate
// triangles before it calls this.
Scalar segment_parameter(const Point &p, const Point &x, const Point &y)
{
    const Point d = y - x;
    return dot(Point(p - x), d) / dot(d, d);
}

// Nearest point on the segment X→Y given the projection parameter, with the
// table's inclusive ends.
Point clamp_to_segment(const Point &x, const Point &y, Scalar tau)
{
    if (tau <= 0)
        return x;
    if (tau >= 1)
        return y;
    return on_segment(x, y, tau);
}

} // namespace

Scalar dist_point_triangle(const Point &p, const Point &v0, const Point &v1, const Point &v2, Point &nearest_point)
{
    const Point &a = v0, &b = v1, &c = v2;
    const Point u = b - a;
    const Point w = c - a;
    const Point n = cross(u, w);
    const Scalar q_len = dot(n, n);

    // Without a usable normal the triangle has shrunk to a line or a point, so the nearest of its
    // three edges answers.
    if (std::fabs(q_len) < float_min) {
        Point q;
        Scalar d = dist_point_line_segment(p, a, b, nearest_point);
        const Scalar d_bc = dist_point_line_segment(p, b, c, q);
        if (d_bc < d) {
            d = d_bc;
            nearest_point = q;
        }
        const Scalar d_ca = dist_point_line_segment(p, c, a, q);
        if (d_ca < d) {
            d = d_ca;
            nearest_point = q;
        }
        return d;
    }

    const Point qv = p - a;
    const Point g = cross(qv, n);
    // s and t are the coordinates of the projected point along u and w; inside means s >= 0, t >=
    // 0 and s + t <= 1.
    const Scalar s = -dot(g, w) / q_len;
    const Scalar t = dot(g, u) / q_len;
    const auto t_ab = [&] { return dot(qv, u) / dot(u, u); };
    const auto t_ac = [&] { return dot(qv, w) / dot(w, w); };
    const auto t_bc = [&] { return segment_parameter(p, b, c); };

    Point nearest;
    // The point lies beyond edge ac. If its projection falls past an end of ac, the other edge at
    // that corner is tried, since at an obtuse corner the nearest point can lie there.
    if (s < 0) {
        const Scalar tac = t_ac();
        if (tac < 0)
            nearest = clamp_to_segment(a, b, t_ab());
        else if (tac <= 1)
            nearest = on_segment(a, c, tac);
        else
            nearest = clamp_to_segment(b, c, t_bc());
    } else if (t < 0) {
        const Scalar tab = t_ab();
        if (tab < 0)
            nearest = clamp_to_segment(a, c, t_ac());
        else if (tab <= 1)
            nearest = on_segment(a, b, tab);
        else
            nearest = clamp_to_segment(b, c, t_bc());
    } else if (s + t <= 1) {
        nearest = p - (dot(qv, n) / q_len) * n;
    } else {
        // Beyond edge bc. With a (0,0,0), b (1,0,0), c (0,1,0) and p (1,1,3), s + t is 2 and tbc
        // is 0.5, so the nearest point is (0.5, 0.5, 0).
        const Scalar tbc = t_bc();
        if (tbc >= 1)
            nearest = clamp_to_segment(a, c, t_ac());
        else if (tbc <= 0)
            nearest = clamp_to_segment(a, b, t_ab());
        else
            nearest = on_segment(b, c, tbc);
    }
    nearest_point = nearest;
    return norm(Point(nearest - p));
}

} // namespace pmp
