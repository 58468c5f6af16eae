/*
 * Splits edges and faces of a halfedge mesh while carrying per-corner texture coordinates along,
 * and cuts a mesh with a plane by combining such splits. A corner's coordinate sits on the
 * halfedge ending at that corner, so after a split the values are written to the halfedges that
 * now end there. The plane cut classifies edges without touching the topology, splits the crossing
 * ones, joins the resulting vertices across faces and then deletes one side. Its marks are
 * temporary mesh properties, its work lists per-thread storage.
 */
#include "externals/geometry/mesh/split.h"

#include "externals/geometry/mesh/temp_properties.h"
#include "externals/geometry/pmp/algorithms/differential_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace jgeom {

namespace {

using detail::Element;
using pmp::Edge;
using pmp::Face;
using pmp::Halfedge;
using pmp::TexCoord;
using pmp::Vertex;

struct EdgeData {
    // An inner edge is met from both of its faces; this keeps it from being classified and listed
    // twice.
    bool visited = false;
};

// Work lists of bisect, per thread so that repeated cuts reuse their storage.
thread_local std::vector<Vertex> s_vertsToRemove;
// Each edge goes with its cut position, measured from vertex(e, 0) as splitEdge expects.
thread_local std::vector<std::pair<Edge, float>> s_edgesToSplit;
thread_local std::vector<Face> s_facesToSplit;

// Turns around v through its outgoing halfedges until one lies in f; the halfedge before that one
// ends at v inside f. An isolated vertex has no halfedge to start from.
Halfedge halfedgeInFace(const pmp::SurfaceMesh &m, Face f, Vertex v)
{
    const Halfedge start = m.halfedge(v);
    if (!start.is_valid())
        return Halfedge();
    Halfedge h = start;
    do {
        if (m.face(h) == f)
            return m.prev_halfedge(h);
        h = m.ccw_rotated_halfedge(h);
    } while (h != start);
    return Halfedge();
}

} // namespace

std::pair<Halfedge, Halfedge> findHalfedges(const Mesh &mesh, Face f, Vertex va, Vertex vb)
{
    const pmp::SurfaceMesh &m = mesh.pmpMesh();
    return {halfedgeInFace(m, f, va), halfedgeInFace(m, f, vb)};
}

Halfedge splitEdge(Mesh &mesh, Edge e, float t)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    const Halfedge h0 = m.halfedge(e, 0), h1 = m.halfedge(e, 1);
    const pmp::Point pa = m.position(m.to_vertex(h0)), pb = m.position(m.to_vertex(h1));

    TexCoord t0, t0p, t1, t1p;
    // Read before insert_vertex, after which h0 ends at the new vertex. The previous halfedge
    // holds the corner at the edge's other end in the same face.
    if (tex) {
        t0 = tex[h0];
        t0p = tex[m.prev_halfedge(h0)];
        t1 = tex[h1];
        t1p = tex[m.prev_halfedge(h1)];
    }

    const Vertex v = m.new_vertex();
    m.position(v) = pa + (pb - pa) * t;
    const Halfedge r = m.insert_vertex(h0, v);

    if (tex) {
        // h0 runs towards vertex(e, 0), against t, hence the weight 1 - t. With t = 0.25 both
        // sides take 0.75 of the coordinate at vertex(e, 0) and 0.25 of the one at vertex(e, 1).
        const float u = 1.0f - t;
        tex[h0] = t0p + (t0 - t0p) * u;
        tex[m.next_halfedge(h0)] = t0;
        tex[r] = t1 + (t1p - t1) * u;
        tex[m.next_halfedge(r)] = t1;
    }
    return r;
}

Vertex splitFaceAtCentroid(Mesh &mesh, Face f)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    if (!tex) {
        const Vertex v = m.add_vertex(pmp::centroid(m, f));
        m.split(f, v);
        return v;
    }

    pmp::Point sum(0, 0, 0);
    TexCoord texSum(0, 0);
    float k = 0;
    for (const Halfedge h : m.halfedges(f)) {
        sum += m.position(m.to_vertex(h));
        texSum += tex[h];
        ++k;
    }
    const Vertex v = m.add_vertex(sum / k);
    m.split(f, v);
    const TexCoord mean = texSum / k;
    // Of each spoke, o ends at the centre and g at an old corner. The halfedge before o is an old
    // side of f ending at that same corner, so it still holds the value g needs.
    for (const Halfedge g : m.halfedges(v)) {
        const Halfedge o = m.opposite_halfedge(g);
        tex[o] = mean;
        tex[g] = tex[m.prev_halfedge(o)];
    }
    return v;
}

Face splitFace(Mesh &mesh, Face f, Vertex va, Vertex vb)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    const auto [h0, h1] = findHalfedges(mesh, f, va, vb);
    if (!h0.is_valid() || !h1.is_valid())
        return Face();
    TexCoord ta, tb;
    if (tex) {
        ta = tex[h0];
        tb = tex[h1];
    }
    const Halfedge g = m.insert_edge(h0, h1);
    const Halfedge o = m.opposite_halfedge(g);
    // g ends at vb and o at va, so each takes the coordinate its corner already had in f.
    if (tex) {
        tex[o] = ta;
        tex[g] = tb;
    }
    return m.face(o);
}

void bisect(Mesh &mesh, const jc::Vec3 &p, const jc::Vec3 &n)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    if (m.n_faces() == 0)
        return;

    static const char *fn = "bisect";
    // All four names are checked before the first property is added, so a refusal leaves the mesh
    // unchanged.
    detail::checkName<Element::Edge, EdgeData>(m, fn, "tmp:edge_data", true);
    detail::checkName<Element::Face, bool>(m, fn, "tmp:face_marked_to_split", true);
    detail::checkName<Element::Vertex, bool>(m, fn, "tmp:is_plane_vert", true);
    detail::checkName<Element::Vertex, bool>(m, fn, "tmp:vert_marked_for_removal", true);
    detail::PropertyGuard edgeData(m, detail::takeProperty<Element::Edge, EdgeData>(m, "tmp:edge_data"));
    detail::PropertyGuard faceMarked(m, detail::takeProperty<Element::Face, bool>(m, "tmp:face_marked_to_split", false));
    detail::PropertyGuard planeVert(m, detail::takeProperty<Element::Vertex, bool>(m, "tmp:is_plane_vert", false));
    detail::PropertyGuard removalMarked(m, detail::takeProperty<Element::Vertex, bool>(m, "tmp:vert_marked_for_removal", false));
    // A property taken over from the caller starts from its default too.
    std::fill(edgeData->vector().begin(), edgeData->vector().end(), EdgeData{});
    std::fill(faceMarked->vector().begin(), faceMarked->vector().end(), false);
    std::fill(planeVert->vector().begin(), planeVert->vector().end(), false);
    std::fill(removalMarked->vector().begin(), removalMarked->vector().end(), false);

    s_vertsToRemove.clear();
    s_edgesToSplit.clear();
    s_facesToSplit.clear();
    // With this offset, dot(n, x) + d is zero on the plane and positive on the side to delete.
    const float d = -pmp::dot(n, p);
    const float eps = 1.1920929e-7f;

    auto markFace = [&](Face f) {
        if (f.is_valid() && !(*faceMarked)[f]) {
            (*faceMarked)[f] = true;
            s_facesToSplit.push_back(f);
        }
    };
    auto markRemoval = [&](Vertex v) {
        if (!(*removalMarked)[v]) {
            (*removalMarked)[v] = true;
            s_vertsToRemove.push_back(v);
        }
    };

    for (const Face f : m.faces()) {
        for (const Halfedge h : m.halfedges(f)) {
            const Edge e = m.edge(h);
            if ((*edgeData)[e].visited)
                continue;
            (*edgeData)[e].visited = true;
            const Vertex a = m.vertex(e, 0), b = m.vertex(e, 1);
            const float sa = pmp::dot(n, m.position(a)) + d;
            const float sb = pmp::dot(n, m.position(b)) + d;
            bool crosses = true;
            // An end within eps counts as on the plane and is used as a cut point itself, so no
            // new vertex lands right beside it.
            if (std::fabs(sa) < eps && std::fabs(sb) < eps) {
                // the edge lies in the plane
            } else if (std::fabs(sa) < eps) {
                (*planeVert)[a] = true;
            } else if (std::fabs(sb) < eps) {
                (*planeVert)[b] = true;
            } else if (sa * sb > 0) {
                crosses = false;
            } else {
                // With sa = 1 and sb = -3 the cut lies at 1 / 4 = 0.25 from a, where the distance
                // is 1 - 4 * 0.25 = 0.
                s_edgesToSplit.emplace_back(e, std::clamp(sa / (sa - sb), 0.0f, 1.0f));
            }
            if (crosses) {
                markFace(f);
                markFace(m.face(m.opposite_halfedge(h)));
            }
            if (sa > eps)
                markRemoval(a);
            if (sb > eps)
                markRemoval(b);
        }
    }

    // Splitting waits until the walk is over because it adds edges and vertices. The listed faces
    // keep their handles and just gain corners.
    for (const auto &[e, tau] : s_edgesToSplit) {
        const Halfedge r = splitEdge(mesh, e, tau);
        (*planeVert)[m.to_vertex(r)] = true;
    }

    // A triangle with one corner beyond the plane has five corners by now; joining its two plane
    // vertices leaves a triangle and a quad.
    for (const Face f : s_facesToSplit) {
        Vertex first;
        for (const Halfedge h : m.halfedges(f)) {
            const Vertex v = m.to_vertex(h);
            if (!(*planeVert)[v])
                continue;
            if (!first.is_valid()) {
                // Plane vertices already joined by an edge, as when a side lies in the plane, need
                // no cut.
                first = v;
            } else if (v != first && !m.find_edge(first, v).is_valid()) {
                splitFace(mesh, f, first, v);
                // The split relinked the loop being walked, so the walk must stop here.
                break;
            }
        }
    }

    // Deleting a vertex also deletes the faces around it, which is why the faces were cut along
    // the plane first.
    for (const Vertex v : s_vertsToRemove)
        m.delete_vertex(v);

    // Dropped before the compaction, which would otherwise have to move these properties too.
    edgeData.release();
    faceMarked.release();
    planeVert.release();
    removalMarked.release();
    // Compaction renumbers elements, so handles taken before the cut must not be used after it.
    m.garbage_collection();
    mesh.markDirty();
}

} // namespace jgeom
