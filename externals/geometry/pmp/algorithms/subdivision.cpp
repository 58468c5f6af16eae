/*
 * Refines a mesh in place by three schemes that share helpers for splitting edges and cutting
 * faces. Catmull-Clark and Loop first compute all new vertex, edge and face data from the old mesh
 * into temporary properties, then move the old vertices, split every edge and finally cut the
 * faces; moving or splitting earlier would feed new positions into the rules. The quad-triangle
 * scheme works the other way round: it splits linearly at midpoints first and then smooths the
 * refined mesh with weights chosen by the faces around each vertex. Texture coordinates live on
 * halfedges, each belonging to the corner its halfedge ends at, and are patched along with every
 * split.
 */
#include "externals/geometry/pmp/algorithms/subdivision.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

#include <cmath>

namespace pmp {

namespace {

constexpr double two_pi = 6.283185307179586;

using TexProperty = HalfedgeProperty<TexCoord>;

// Positions are taken by value throughout: splitting adds elements, which
// may move the arrays a reference would point into.

// Splits e at a new vertex; with "h:tex" the four corners around the new
// vertex take the midpoint coordinates of their faces.
Halfedge insert_vertex_and_patch_uvs(SurfaceMesh &mesh, TexProperty &tex, TexProperty &mid, Edge e, Point position)
{
    const Halfedge h0 = mesh.halfedge(e, 0);
    const Halfedge o0 = mesh.halfedge(e, 1);
    const Vertex v = mesh.add_vertex(position);
    if (!tex)
        return mesh.insert_vertex(h0, v);
    // Both end coordinates are saved before the split because h0 ends at the new vertex afterwards
    // and its entry is overwritten below; the old value then belongs to the new halfedge that
    // reaches h0's former end.
    const TexCoord t_h = tex[h0];
    const TexCoord t_o = tex[o0];
    const Halfedge r = mesh.insert_vertex(h0, v);
    // r ends at the new vertex on o0's side of the edge, so it takes the midpoint coordinate of
    // that side. h0 ends there on the other side, which may carry a different coordinate along a
    // texture seam.
    tex[r] = mid[o0];
    tex[h0] = mid[h0];
    tex[o0] = t_o;
    tex[mesh.opposite_halfedge(r)] = t_h;
    return r;
}

// f's loop alternates old corners and midpoints and its halfedge ends at a
// midpoint: joins the midpoints to a face point, one quad per corner.
void quadrangulate_subdivided_face(SurfaceMesh &mesh, TexProperty &tex, Point fp, TexCoord fuv, Face f)
{
    const Halfedge h0 = mesh.halfedge(f);
    const Halfedge hx = mesh.next_halfedge(mesh.next_halfedge(h0));
    // Joins two neighbouring midpoints, which cuts off one old corner. The new edge is then split
    // at the face point, turning that corner into the first quad and leaving the remaining corners
    // in f.
    mesh.insert_edge(h0, hx);
    const Halfedge h1 = mesh.next_halfedge(h0);
    const Halfedge r = mesh.insert_vertex(h1, mesh.add_vertex(fp));
    if (tex) {
        tex[r] = fuv;
        tex[mesh.opposite_halfedge(r)] = tex[hx];
        tex[mesh.prev_halfedge(mesh.opposite_halfedge(r))] = fuv;
        tex[mesh.next_halfedge(r)] = tex[h0];
    }
    for (;;) {
        // h1 ends at the face point, so three steps on lie the next midpoint, the next old corner
        // and the midpoint after it. Each cut from the face point to that midpoint splits off one
        // more quad; reaching h0 means that what is left is already the last one. A former quad
        // needs two cuts here, a former triangle one.
        const Halfedge h = mesh.next_halfedge(mesh.next_halfedge(mesh.next_halfedge(h1)));
        if (h == h0)
            break;
        poll_cancel(mesh);
        const Halfedge g = mesh.insert_edge(h1, h);
        if (tex) {
            tex[g] = tex[h];
            tex[mesh.opposite_halfedge(g)] = tex[h1];
        }
    }
}

// A former triangle with its sides split: cuts off the three corners, the
// middle triangle stays in f.
void triangulate_subdivided_face(SurfaceMesh &mesh, TexProperty &tex, Face f)
{
    Halfedge h = mesh.halfedge(f);
    for (int i = 0; i < 3; ++i) {
        // h ends at a midpoint and hx at the following one, so the edge between them cuts off the
        // old corner in between. If f's halfedge ended at an old corner instead, the cuts would
        // join old corners and not midpoints.
        const Halfedge hx = mesh.next_halfedge(mesh.next_halfedge(h));
        const Halfedge g = mesh.insert_edge(h, hx);
        if (tex) {
            tex[g] = tex[hx];
            tex[mesh.opposite_halfedge(g)] = tex[h];
        }
        // The successor of h is now the edge just inserted, which ends at the next midpoint, so
        // the three passes go once round the face.
        h = mesh.next_halfedge(h);
    }
}

// Optional feature flags. A property the mesh does not have leaves a handle that tests false, so
// each use checks the handle before indexing it.
struct Features {
    VertexProperty<bool> vertex;
    EdgeProperty<bool> edge;

    bool is_edge(Edge e) const { return edge && edge[e]; }

    // Both halves of a split feature edge and its midpoint stay features.
    void propagate(SurfaceMesh &mesh, Edge e, Halfedge r)
    {
        if (!is_edge(e))
            return;
        if (vertex)
            vertex[mesh.to_vertex(r)] = true;
        edge[mesh.edge(r)] = true;
        edge[mesh.edge(mesh.next_halfedge(r))] = true;
    }
};

// The rules Catmull-Clark and Loop share for isolated, boundary and feature
// vertices; false for an interior vertex, which the scheme moves itself.
bool shared_vertex_rule(const SurfaceMesh &mesh, const Features &features, Vertex v, bool poll_features, Point &out)
{
    // The order of the tests matters: an isolated vertex has no halfedge to follow, and a boundary
    // vertex takes the boundary rule even when it is also flagged as a feature.
    const Point p = mesh.position(v);
    if (mesh.is_isolated(v)) {
        out = p;
        return true;
    }
    if (mesh.is_boundary(v)) {
        const Halfedge h = mesh.halfedge(v);
        // Weights 6/8, 1/8 and 1/8 for the vertex and its two neighbours along the boundary. This
        // relies on the halfedge stored at a boundary vertex being a boundary one, so that it and
        // its predecessor both run along the border.
        out = (p * 6.0f + mesh.position(mesh.to_vertex(h)) + mesh.position(mesh.from_vertex(mesh.prev_halfedge(h)))) * 0.125f;
        return true;
    }
    if (features.vertex && features.vertex[v]) {
        Point sum = p * 6.0f;
        int count = 0;
        for (const Halfedge h : mesh.halfedges(v)) {
            if (poll_features)
                poll_cancel(mesh);
            if (features.is_edge(mesh.edge(h))) {
                sum += mesh.position(mesh.to_vertex(h));
                ++count;
            }
        }
        // Exactly two feature edges make a crease running through the vertex, smoothed like a
        // boundary with weights that add up to 8/8. With any other number the vertex is an end or
        // a junction of creases and stays where it is.
        out = count == 2 ? sum * 0.125f : p;
        return true;
    }
    return false;
}

// The midpoint coordinate of h's edge as seen from h's face.
TexCoord corner_midpoint(const TexProperty &tex, const SurfaceMesh &mesh, Halfedge h)
{
    // A halfedge starts at the corner its predecessor ends at, so these two entries are the
    // coordinates of both ends within the same face.
    return (tex[h] + tex[mesh.prev_halfedge(h)]) * 0.5f;
}

TexCoord mean_texcoord(const SurfaceMesh &mesh, const TexProperty &tex, Face f)
{
    TexCoord sum(0, 0);
    int n = 0;
    for (const Halfedge h : mesh.halfedges(f)) {
        sum += tex[h];
        ++n;
    }
    return sum / Scalar(n);
}

// Edge points of a smooth edge are the scheme's; boundary and feature
// edges take their midpoint. With "h:tex" each halfedge also gets the
// midpoint coordinate of its edge in its face.
template <typename Smooth>
void compute_edge_points(SurfaceMesh &mesh, const Features &features, const TexProperty &tex, TexProperty &nuvs,
                         EdgeProperty<Point> &epoint, Smooth smooth)
{
    for (const Edge e : mesh.edges()) {
        poll_cancel(mesh);
        const Halfedge h0 = mesh.halfedge(e, 0);
        const Halfedge h1 = mesh.halfedge(e, 1);
        const Point p0 = mesh.position(mesh.to_vertex(h0));
        const Point p1 = mesh.position(mesh.to_vertex(h1));
        // smooth is called only when both sides have a face, so the callbacks may use the faces
        // and successors of h0 and h1 without checking.
        if (mesh.is_boundary(h0) || mesh.is_boundary(h1) || features.is_edge(e))
            epoint[e] = (p0 + p1) * 0.5f;
        else
            epoint[e] = smooth(h0, h1, p0, p1);
        if (tex) {
            nuvs[h0] = corner_midpoint(tex, mesh, h0);
            nuvs[h1] = corner_midpoint(tex, mesh, h1);
        }
    }
}

void move_vertices(SurfaceMesh &mesh, const VertexProperty<Point> &target)
{
    for (const Vertex v : mesh.vertices()) {
        poll_cancel(mesh);
        mesh.position(v) = target[v];
    }
}

void split_edges(SurfaceMesh &mesh, TexProperty &tex, TexProperty &nuvs, const EdgeProperty<Point> &epoint, Features &features)
{
    // Only the edges present at the start may be visited, since each split adds another edge. The
    // range-for fetches its end once, before the first split.
    for (const Edge e : mesh.edges()) {
        poll_cancel(mesh);
        const Halfedge r = insert_vertex_and_patch_uvs(mesh, tex, nuvs, e, epoint[e]);
        features.propagate(mesh, e, r);
    }
}

} // namespace

void catmull_clark_subdivision(SurfaceMesh &mesh)
{
    const char *op = "catmull_clark_subdivision";
    mesh.vertex_property<Point>("v:point");
    Features features{mesh.get_vertex_property<bool>("v:feature"), mesh.get_edge_property<bool>("e:feature")};
    auto tex = mesh.get_halfedge_property<TexCoord>("h:tex");
    // All working names are checked before the first of these properties is added, so a refusal
    // leaves none of them behind.
    refuse_taken_name(op, mesh.has_vertex_property("catmull:vpoint"), "catmull:vpoint");
    refuse_taken_name(op, mesh.has_edge_property("catmull:epoint"), "catmull:epoint");
    refuse_taken_name(op, mesh.has_face_property("catmull:fpoint"), "catmull:fpoint");
    if (tex) {
        refuse_taken_name(op, mesh.has_face_property("catmull:fuvs"), "catmull:fuvs");
        refuse_taken_name(op, mesh.has_halfedge_property("catmull:nuvs"), "catmull:nuvs");
    }

    // One vertex per old vertex, edge and face; each edge becomes two, and each side of a face
    // adds one inner edge. These are the exact counts for an all-quad mesh: a cube with 8
    // vertices, 12 edges and 6 faces gives 26, 48 and 24. Triangles need less.
    const size_t nv = mesh.n_vertices() + mesh.n_edges() + mesh.n_faces();
    const size_t ne = 2 * mesh.n_edges() + 4 * mesh.n_faces();
    const size_t nf = 4 * mesh.n_faces();
    mesh.reserve(nv, ne, nf);
    auto vpoint = mesh.add_vertex_property<Point>("catmull:vpoint", Point(0, 0, 0));
    auto epoint = mesh.add_edge_property<Point>("catmull:epoint", Point(0, 0, 0));
    auto fpoint = mesh.add_face_property<Point>("catmull:fpoint", Point(0, 0, 0));
    FaceProperty<TexCoord> fuvs;
    TexProperty nuvs;
    if (tex) {
        fuvs = mesh.add_face_property<TexCoord>("catmull:fuvs", TexCoord(0, 0));
        nuvs = mesh.add_halfedge_property<TexCoord>("catmull:nuvs", TexCoord(0, 0));
    }
    // The working arrays grow with the mesh too: room for the final counts.
    vpoint.vector().reserve(nv);
    epoint.vector().reserve(ne);
    fpoint.vector().reserve(nf);
    if (tex) {
        fuvs.vector().reserve(nf);
        nuvs.vector().reserve(2 * ne);
    }

    // Face points come first because both the edge rule and the vertex rule below read them.
    for (const Face f : mesh.faces()) {
        poll_cancel(mesh);
        fpoint[f] = centroid(mesh, f);
        if (tex)
            fuvs[f] = mean_texcoord(mesh, tex, f);
    }

    compute_edge_points(mesh, features, tex, nuvs, epoint, [&](Halfedge h0, Halfedge h1, const Point &p0, const Point &p1) {
        return Point((p0 + p1 + fpoint[mesh.face(h0)] + fpoint[mesh.face(h1)]) * 0.25f);
    });

    for (const Vertex v : mesh.vertices()) {
        poll_cancel(mesh);
        Point out;
        if (shared_vertex_rule(mesh, features, v, true, out)) {
            vpoint[v] = out;
            continue;
        }
        const Scalar k = Scalar(mesh.valence(v));
        Point sum(0, 0, 0);
        for (const Vertex w : mesh.vertices(v)) {
            poll_cancel(mesh);
            sum += mesh.position(w);
        }
        for (const Face f : mesh.faces(v)) {
            poll_cancel(mesh);
            sum += fpoint[f];
        }
        // The weights add up to 1: (k - 2) / k for the vertex, and 1 / k in total for each of the
        // two rings of neighbours and face points. At valence 4 the vertex keeps 1/2 and each of
        // the eight others gets 1/16.
        vpoint[v] = mesh.position(v) * ((k - 2.0f) / k) + sum / (k * k);
    }

    move_vertices(mesh, vpoint);
    split_edges(mesh, tex, nuvs, epoint, features);

    for (const Face f : mesh.faces()) {
        poll_cancel(mesh);
        quadrangulate_subdivided_face(mesh, tex, fpoint[f], tex ? fuvs[f] : TexCoord(0, 0), f);
    }

    // The working properties have to go, or the name check would refuse the next call on this
    // mesh.
    mesh.remove_vertex_property(vpoint);
    mesh.remove_edge_property(epoint);
    mesh.remove_face_property(fpoint);
    if (tex) {
        mesh.remove_face_property(fuvs);
        mesh.remove_halfedge_property(nuvs);
    }
}

void loop_subdivision(SurfaceMesh &mesh)
{
    const char *op = "loop_subdivision";
    mesh.vertex_property<Point>("v:point");
    Features features{mesh.get_vertex_property<bool>("v:feature"), mesh.get_edge_property<bool>("e:feature")};
    auto tex = mesh.get_halfedge_property<TexCoord>("h:tex");
    // The edge rule reads the vertex opposite an edge as the end of the next halfedge, and the
    // face cutting makes exactly three cuts; both hold only for triangles.
    if (!mesh.is_triangle_mesh())
        throw InvalidInputException("loop_subdivision: Not a triangle mesh.");
    refuse_taken_name(op, mesh.has_vertex_property("loop:vpoint"), "loop:vpoint");
    refuse_taken_name(op, mesh.has_edge_property("loop:epoint"), "loop:epoint");
    if (tex)
        refuse_taken_name(op, mesh.has_halfedge_property("loop:nuvs"), "loop:nuvs");

    const size_t nv = mesh.n_vertices() + mesh.n_edges();
    const size_t ne = 2 * mesh.n_edges() + 3 * mesh.n_faces();
    mesh.reserve(nv, ne, 4 * mesh.n_faces());
    auto vpoint = mesh.add_vertex_property<Point>("loop:vpoint", Point(0, 0, 0));
    auto epoint = mesh.add_edge_property<Point>("loop:epoint", Point(0, 0, 0));
    vpoint.vector().reserve(nv);
    epoint.vector().reserve(ne);

    for (const Vertex v : mesh.vertices()) {
        poll_cancel(mesh);
        Point out;
        if (shared_vertex_rule(mesh, features, v, false, out)) {
            vpoint[v] = out;
            continue;
        }
        Point sum(0, 0, 0);
        int count = 0;
        for (const Vertex w : mesh.vertices(v)) {
            sum += mesh.position(w);
            ++count;
        }
        const Scalar n = Scalar(count);
        const Point m = sum / n;
        // alpha is the share of the neighbours' mean, the rest stays with the vertex. For six
        // neighbours the cosine is 0.5, so a = 0.5 and alpha = 0.375, which is 1/16 per neighbour;
        // for three, a = 0.25 and alpha = 0.5625, or 3/16 each.
        const double a = 0.375 + 0.25 * std::cos(two_pi / double(n));
        const Scalar alpha = Scalar(0.625 - a * a);
        vpoint[v] = m * alpha + mesh.position(v) * (1.0f - alpha);
    }

    TexProperty nuvs;
    if (tex) {
        nuvs = mesh.add_halfedge_property<TexCoord>("loop:nuvs", TexCoord(0, 0));
        nuvs.vector().reserve(2 * ne);
    }

    compute_edge_points(mesh, features, tex, nuvs, epoint, [&](Halfedge h0, Halfedge h1, const Point &p0, const Point &p1) {
        const Point q0 = mesh.position(mesh.to_vertex(mesh.next_halfedge(h0)));
        const Point q1 = mesh.position(mesh.to_vertex(mesh.next_halfedge(h1)));
        // Weights 3/8 for each end of the edge and 1/8 for each of the two opposite vertices.
        return Point(((p0 + p1) * 3.0f + q0 + q1) * 0.125f);
    });

    move_vertices(mesh, vpoint);
    split_edges(mesh, tex, nuvs, epoint, features);

    for (const Face f : mesh.faces()) {
        poll_cancel(mesh);
        triangulate_subdivided_face(mesh, tex, f);
    }

    mesh.remove_vertex_property(vpoint);
    mesh.remove_edge_property(epoint);
    if (tex)
        mesh.remove_halfedge_property(nuvs);
}

void quad_tri_subdivision(SurfaceMesh &mesh)
{
    const char *op = "quad_tri_subdivision";
    mesh.vertex_property<Point>("v:point");
    auto tex = mesh.get_halfedge_property<TexCoord>("h:tex");
    refuse_taken_name(op, mesh.has_vertex_property("quad_tri:new_position"), "quad_tri:new_position");
    if (tex)
        refuse_taken_name(op, mesh.has_halfedge_property("quad_tri:new_uvs"), "quad_tri:new_uvs");

    TexProperty new_uvs;
    if (tex)
        new_uvs = mesh.add_halfedge_property<TexCoord>("quad_tri:new_uvs", TexCoord(0, 0));

    for (const Edge e : mesh.edges()) {
        poll_cancel(mesh);
        const Halfedge h0 = mesh.halfedge(e, 0);
        const Halfedge h1 = mesh.halfedge(e, 1);
        const Point p0 = mesh.position(mesh.to_vertex(h0));
        const Point p1 = mesh.position(mesh.to_vertex(h1));
        if (tex) {
            // Reading tex while edges are being split still gives the right result: a split keeps
            // the coordinates at the old corners, and the predecessor of an unsplit halfedge still
            // ends at such a corner.
            new_uvs[h0] = corner_midpoint(tex, mesh, h0);
            new_uvs[h1] = corner_midpoint(tex, mesh, h1);
        }
        insert_vertex_and_patch_uvs(mesh, tex, new_uvs, e, (p0 + p1) * 0.5f);
    }

    for (const Face f : mesh.faces()) {
        poll_cancel(mesh);
        const size_t n = mesh.valence(f);
        // Every side has been split by now, so a former triangle has six sides and a former quad
        // eight. Counting the midpoints too does not change the mean coordinate below: corners 0,
        // 4, 4, 0 with midpoints 2, 4, 2, 0 still average 2.
        if (n == 6 || n == 7)
            triangulate_subdivided_face(mesh, tex, f);
        else
            quadrangulate_subdivided_face(mesh, tex, centroid(mesh, f), tex ? mean_texcoord(mesh, tex, f) : TexCoord(0, 0), f);
    }

    // Added only now, so that it covers the vertices created above. A separate array is needed
    // because every vertex reads its neighbours' unsmoothed positions.
    auto new_position = mesh.add_vertex_property<Point>("quad_tri:new_position", Point(0, 0, 0));
    for (const Vertex v : mesh.vertices()) {
        poll_cancel(mesh);
        const Point p = mesh.position(v);
        Point np;
        if (mesh.is_boundary(v)) {
            np = p * 0.5f;
            for (const Vertex w : mesh.vertices(v))
                if (mesh.is_boundary(w))
                    np = np + mesh.position(w) * 0.25f;
            new_position[v] = np;
            continue;
        }
        int nf = 0;
        int nq = 0;
        for (const Face f : mesh.faces(v)) {
            ++nf;
            if (mesh.valence(f) == 4)
                ++nq;
        }
        if (nq == 0) {
            // Only triangles around the vertex. Unlike in loop_subdivision, alpha is the weight of
            // the vertex itself and the neighbours share the rest: six triangles give a = 0.25,
            // alpha = 0.125 and 0.875 / 6 per neighbour.
            const double a = 0.375 + 0.25 * (std::cos(two_pi / nf) - 1.0);
            const double alpha = 2.0 * a * a;
            const Scalar w1 = Scalar((1.0 - alpha) / nf);
            np = p * Scalar(alpha);
            for (const Vertex w : mesh.vertices(v))
                np = np + mesh.position(w) * w1;
        } else if (nq == nf) {
            const Scalar n = Scalar(nq);
            // Only quads around the vertex: edge neighbours weigh 2 / n² and the opposite corners
            // of the quads, found one halfedge further, 1 / n². For n = 4 that is 1/4 for the
            // vertex, 1/8 per neighbour and 1/16 per opposite corner, 1 in total.
            np = p * ((n - 3.0f) / n);
            for (const Halfedge h : mesh.halfedges(v)) {
                np = np + mesh.position(mesh.to_vertex(h)) * (2.0f / (n * n));
                np = np + mesh.position(mesh.to_vertex(mesh.next_halfedge(h))) * (1.0f / (n * n));
            }
        } else {
            // In a mixed ring the raw weights are 1 for the vertex, 1/2 per neighbour and 1/4 per
            // opposite quad corner, and s scales their sum to 1. Three triangles and two quads
            // give s = 1 / (0.5 + 2.5 + 1) = 0.25.
            const Scalar s = 1.0f / (Scalar(nq) * 0.25f + Scalar(nf) * 0.5f + 1.0f);
            np = p * s;
            for (const Halfedge h : mesh.halfedges(v)) {
                np = np + mesh.position(mesh.to_vertex(h)) * (s * 0.5f);
                if (mesh.valence(mesh.face(h)) == 4)
                    np = np + mesh.position(mesh.to_vertex(mesh.next_halfedge(h))) * (s * 0.25f);
            }
        }
        new_position[v] = np;
    }

    move_vertices(mesh, new_position);

    mesh.remove_vertex_property(new_position);
    if (tex)
        mesh.remove_halfedge_property(new_uvs);
}

} // namespace pmp
