// The mesh's topology edits, deletions and garbage collection.
#include "externals/geometry/pmp/surface_mesh.h"

#include <memory>
#include <utility>
#include <vector>

namespace pmp {

// Flags and counts only; the slot and its links stay until garbage_collection(). A second call for
// the same vertex would count it twice, so callers that may meet an element again test
// is_deleted() first.
void SurfaceMesh::mark_deleted(Vertex v)
{
    vdeleted_[v] = true;
    ++deleted_vertices_;
    has_garbage_ = true;
}

void SurfaceMesh::mark_deleted(Edge e)
{
    edeleted_[e] = true;
    ++deleted_edges_;
    has_garbage_ = true;
}

void SurfaceMesh::mark_deleted(Face f)
{
    fdeleted_[f] = true;
    ++deleted_faces_;
    has_garbage_ = true;
}

// Fans a face of n sides into n triangles around v: f keeps hend and the loop adds n - 1 faces. In
// a triangle (a, b, c) with hend from c to a, the passes build (a, b, v) and (b, c, v), and f ends
// as (c, a, v). v must have no edges yet.
void SurfaceMesh::split(Face f, Vertex v)
{
    const Halfedge hend = halfedge(f);
    Halfedge h = next_halfedge(hend);

    Halfedge hold = new_edge(to_vertex(hend), v);
    set_next_halfedge(hend, hold);
    set_face(hold, f);
    hold = opposite_halfedge(hold);

    while (h != hend) {
        // Read first, because the links below replace the successor of h.
        const Halfedge hnext = next_halfedge(h);
        const Face fnew = new_face();
        set_halfedge(fnew, h);
        const Halfedge hnew = new_edge(to_vertex(h), v);

        set_next_halfedge(hnew, hold);
        set_next_halfedge(hold, h);
        set_next_halfedge(h, hnew);

        set_face(hnew, fnew);
        set_face(hold, fnew);
        set_face(h, fnew);

        hold = opposite_halfedge(hnew);
        h = hnext;
    }

    set_next_halfedge(hold, hend);
    set_next_halfedge(next_halfedge(hend), hold);
    set_face(hold, f);
    set_halfedge(v, hold);
}

// h0 runs from a to b, o0 back; the triangles beside it are (a, b, q) and
// (b, a, d).
Halfedge SurfaceMesh::split(Edge e, Vertex v)
{
    // h0 and o0 are kept for the half next to b; the new edge covers the half next to a. Each side
    // with a face is taken to be a triangle. The result is f0 = (v, b, q), f1 = (q, a, v), f2 =
    // (v, a, d) and f3 = (b, v, d).
    const Halfedge h0 = halfedge(e, 0);
    const Halfedge o0 = halfedge(e, 1);
    const Vertex a = to_vertex(o0); // the old start of h0

    const Halfedge ea = new_edge(v, a);
    const Halfedge ta = opposite_halfedge(ea);

    const Face f0 = face(h0);
    const Face f3 = face(o0);

    // A halfedge starts where its opposite ends, so retargeting o0 to v makes h0 run from v to b.
    set_halfedge(v, h0);
    set_vertex(o0, v);

    if (!is_boundary(h0)) {
        const Halfedge h1 = next_halfedge(h0);
        const Halfedge h2 = next_halfedge(h1);
        const Vertex q = to_vertex(h1);

        const Halfedge eq = new_edge(v, q);
        const Halfedge tq = opposite_halfedge(eq);

        const Face f1 = new_face();
        set_halfedge(f0, h0);
        set_halfedge(f1, h2);

        set_face(h1, f0);
        set_face(tq, f0);
        set_face(h0, f0);

        set_face(h2, f1);
        set_face(ta, f1);
        set_face(eq, f1);

        set_next_halfedge(h0, h1);
        set_next_halfedge(h1, tq);
        set_next_halfedge(tq, h0);

        set_next_halfedge(eq, h2);
        set_next_halfedge(h2, ta);
        set_next_halfedge(ta, eq);
    } else {
        set_next_halfedge(prev_halfedge(h0), ta);
        set_next_halfedge(ta, h0);
    }

    if (!is_boundary(o0)) {
        const Halfedge o1 = next_halfedge(o0);
        const Halfedge o2 = next_halfedge(o1);
        const Vertex d = to_vertex(o1);

        const Halfedge ed = new_edge(v, d);
        const Halfedge td = opposite_halfedge(ed);

        const Face f2 = new_face();
        set_halfedge(f2, o1);
        set_halfedge(f3, o0);

        set_face(o1, f2);
        set_face(td, f2);
        set_face(ea, f2);

        set_face(o2, f3);
        set_face(o0, f3);
        set_face(ed, f3);

        set_next_halfedge(ea, o1);
        set_next_halfedge(o1, td);
        set_next_halfedge(td, ea);

        set_next_halfedge(o0, ed);
        set_next_halfedge(ed, o2);
        set_next_halfedge(o2, o0);
    } else {
        // ea must take over the old successor of o0 before o0 is linked to ea. As outgoing
        // halfedge v then gets ea, which lies on the boundary; if the h0 side is open, h0 already
        // does.
        set_next_halfedge(ea, next_halfedge(o0));
        set_next_halfedge(o0, ea);
        set_halfedge(v, ea);
    }

    // h0 now leaves v, not a. The vertex b needs no such repair, as o0 still leaves it.
    if (halfedge(a) == h0)
        set_halfedge(a, ta);

    return ta;
}

// Puts v into an edge without making a face, so a triangle beside it becomes a quad. h0 is cut
// short at v, h1 goes on to v2, and the returned o1 runs from v2 back to v.
Halfedge SurfaceMesh::insert_vertex(Halfedge h0, Vertex v)
{
    const Halfedge h2 = next_halfedge(h0);
    const Halfedge o0 = opposite_halfedge(h0);
    const Halfedge o2 = prev_halfedge(o0);
    const Vertex v2 = to_vertex(h0);
    const Face fh = face(h0);
    const Face fo = face(o0);

    const Halfedge h1 = new_edge(v, v2);
    const Halfedge o1 = opposite_halfedge(h1);

    set_next_halfedge(h1, h2);
    set_next_halfedge(h0, h1);
    set_vertex(h0, v);
    set_vertex(h1, v2);
    set_face(h1, fh);

    set_next_halfedge(o1, o0);
    set_next_halfedge(o2, o1);
    set_vertex(o1, v);
    set_face(o1, fo);

    set_halfedge(v2, o1);
    adjust_outgoing_halfedge(v2);
    set_halfedge(v, h1);
    adjust_outgoing_halfedge(v);

    if (fh.is_valid())
        set_halfedge(fh, h0);
    if (fo.is_valid())
        set_halfedge(fo, o1);

    return o1;
}

// Cuts a face in two by joining the ends of h0 and h1. In a quad (0, 1, 2, 3) with h0 from 0 to 1
// and h1 from 2 to 3, f0 keeps (0, 1, 3) and the new face gets (1, 2, 3). Both halfedges must lie
// on the same valid face: f0 is read from h0 alone and written untested.
Halfedge SurfaceMesh::insert_edge(Halfedge h0, Halfedge h1)
{
    const Vertex v0 = to_vertex(h0);
    const Vertex v1 = to_vertex(h1);
    const Halfedge h2 = next_halfedge(h0);
    const Halfedge h3 = next_halfedge(h1);

    const Halfedge h4 = new_edge(v0, v1);
    const Halfedge h5 = opposite_halfedge(h4);

    const Face f0 = face(h0);
    const Face f1 = new_face();

    set_halfedge(f0, h0);
    set_halfedge(f1, h1);

    set_next_halfedge(h0, h4);
    set_next_halfedge(h4, h3);
    set_face(h4, f0);

    set_next_halfedge(h1, h5);
    set_next_halfedge(h5, h2);
    Halfedge h = h2;
    do {
        set_face(h, f1);
        h = next_halfedge(h);
    } while (h != h2);

    return h4;
}

// A flip joins the two corners opposite e. If they are one vertex, the new edge would be a loop;
// if they already share an edge, it would be a duplicate.
bool SurfaceMesh::is_flip_ok(Edge e) const
{
    if (is_boundary(e))
        return false;
    const Halfedge h0 = halfedge(e, 0);
    const Halfedge h1 = halfedge(e, 1);
    const Vertex v0 = to_vertex(next_halfedge(h0));
    const Vertex v1 = to_vertex(next_halfedge(h1));
    if (v0 == v1)
        return false;
    if (find_halfedge(v0, v1).is_valid())
        return false;
    return true;
}

// Turns the edge inside its two triangles and reuses every handle. Nothing is tested, so
// is_flip_ok() must hold. a0 ran from vb0 to va0 and ends up running from vb1 to va1; fa becomes
// (vb1, va1, vb0) and fb (va1, vb1, va0).
void SurfaceMesh::flip(Edge e)
{
    const Halfedge a0 = halfedge(e, 0);
    const Halfedge b0 = halfedge(e, 1);
    const Halfedge a1 = next_halfedge(a0);
    const Halfedge a2 = next_halfedge(a1);
    const Halfedge b1 = next_halfedge(b0);
    const Halfedge b2 = next_halfedge(b1);

    const Vertex va0 = to_vertex(a0);
    const Vertex va1 = to_vertex(a1);
    const Vertex vb0 = to_vertex(b0);
    const Vertex vb1 = to_vertex(b1);

    const Face fa = face(a0);
    const Face fb = face(b0);

    set_vertex(a0, va1);
    set_vertex(b0, vb1);

    set_next_halfedge(a0, a2);
    set_next_halfedge(a2, b1);
    set_next_halfedge(b1, a0);

    set_next_halfedge(b0, b2);
    set_next_halfedge(b2, a1);
    set_next_halfedge(a1, b0);

    set_face(a1, fb);
    set_face(b1, fa);

    set_halfedge(fa, a0);
    set_halfedge(fb, b0);

    // The turned edge no longer touches va0 or vb0, so neither may keep one of its halfedges as
    // the outgoing one.
    if (halfedge(va0) == b0)
        set_halfedge(va0, a1);
    if (halfedge(vb0) == a0)
        set_halfedge(vb0, b1);
}

// Tells whether v0 can be merged into v1, the vertex collapse() keeps. vl and vr are the corners
// opposite the edge and stay invalid on a boundary side.
bool SurfaceMesh::is_collapse_ok(Halfedge v0v1) const
{
    const Halfedge v1v0 = opposite_halfedge(v0v1);
    const Vertex v0 = to_vertex(v1v0);
    const Vertex v1 = to_vertex(v0v1);
    Vertex vl, vr;

    if (!is_boundary(v0v1)) {
        vl = to_vertex(next_halfedge(v0v1));
        const Halfedge h1 = next_halfedge(v0v1);
        const Halfedge h2 = next_halfedge(h1);
        // With both other sides open, the triangle would shrink to an edge without any face.
        if (is_boundary(opposite_halfedge(h1)) && is_boundary(opposite_halfedge(h2)))
            return false;
    }

    if (!is_boundary(v1v0)) {
        vr = to_vertex(next_halfedge(v1v0));
        const Halfedge h1 = next_halfedge(v1v0);
        const Halfedge h2 = next_halfedge(h1);
        if (is_boundary(opposite_halfedge(h1)) && is_boundary(opposite_halfedge(h2)))
            return false;
    }

    // Also true when both sides are boundary, since both handles are then still invalid.
    if (vl == vr)
        return false;

    // Merging two boundary vertices across an inner edge would make two stretches of boundary meet
    // at one vertex.
    if (is_boundary(v0) && is_boundary(v1) && !is_boundary(v0v1) && !is_boundary(v1v0))
        return false;

    // Any other shared neighbour would end up with two edges to v1.
    for (const Vertex vv : vertices(v0))
        if (vv != v1 && vv != vl && vv != vr && find_halfedge(vv, v1).is_valid())
            return false;

    return true;
}

// Merges the start of h into its end; is_collapse_ok() must hold. h1 and o1 are the sides at the
// vanishing vertex. A triangle is left with a loop of two halfedges, from which
// remove_loop_helper() drops the saved side and keeps the one at the surviving vertex. A quad
// still has three sides and remains a face.
void SurfaceMesh::collapse(Halfedge h)
{
    const Halfedge h0 = h;
    const Halfedge h1 = prev_halfedge(h0);
    const Halfedge o0 = opposite_halfedge(h0);
    const Halfedge o1 = next_halfedge(o0);

    remove_edge_helper(h0);

    if (next_halfedge(next_halfedge(h1)) == h1)
        remove_loop_helper(h1);
    if (next_halfedge(next_halfedge(o1)) == o1)
        remove_loop_helper(o1);
}

void SurfaceMesh::remove_edge_helper(Halfedge h)
{
    const Halfedge hn = next_halfedge(h);
    const Halfedge hp = prev_halfedge(h);
    const Halfedge o = opposite_halfedge(h);
    const Halfedge on = next_halfedge(o);
    const Halfedge op = prev_halfedge(o);
    const Face fh = face(h);
    const Face fo = face(o);
    const Vertex vh = to_vertex(h);
    const Vertex vo = to_vertex(o);

    // Done while the links are still whole, because the walk around vo follows them.
    for (const Halfedge hc : halfedges(vo))
        set_vertex(opposite_halfedge(hc), vh);

    set_next_halfedge(hp, hn);
    set_next_halfedge(op, on);

    if (fh.is_valid())
        set_halfedge(fh, hn);
    if (fo.is_valid())
        set_halfedge(fo, on);

    if (halfedge(vh) == o)
        set_halfedge(vh, hn);
    adjust_outgoing_halfedge(vh);

    set_halfedge(vo, Halfedge());
    mark_deleted(vo);
    mark_deleted(edge(h));
}

// Folds a loop of two halfedges into one edge. h1 runs the same way as o0, so it takes the place
// of o0 in the neighbouring face or boundary, while the edge of h and the face inside the loop are
// deleted.
void SurfaceMesh::remove_loop_helper(Halfedge h)
{
    const Halfedge h0 = h;
    const Halfedge h1 = next_halfedge(h0);
    const Halfedge o0 = opposite_halfedge(h0);
    const Vertex v0 = to_vertex(h0);
    const Vertex v1 = to_vertex(h1);
    const Face fh = face(h0);
    const Face fo = face(o0);

    set_next_halfedge(h1, next_halfedge(o0));
    set_next_halfedge(prev_halfedge(o0), h1);
    set_face(h1, fo);

    set_halfedge(v0, h1);
    adjust_outgoing_halfedge(v0);
    set_halfedge(v1, opposite_halfedge(h1));
    adjust_outgoing_halfedge(v1);

    if (fo.is_valid() && halfedge(fo) == o0)
        set_halfedge(fo, h1);

    if (fh.is_valid())
        mark_deleted(fh);
    mark_deleted(edge(h));
}

bool SurfaceMesh::is_removal_ok(Edge e) const
{
    const Halfedge h0 = halfedge(e, 0);
    const Halfedge h1 = halfedge(e, 1);
    const Vertex v0 = to_vertex(h0);
    const Vertex v1 = to_vertex(h1);
    const Face f0 = face(h0);
    const Face f1 = face(h1);

    if (!f0.is_valid() || !f1.is_valid())
        return false;
    if (f0 == f1)
        return false;

    // Merging faces that also meet at another vertex would pinch the surface.
    for (const Vertex v : vertices(f0))
        if (v != v0 && v != v1)
            for (const Face f : faces(v))
                if (f == f1)
                    return false;
    return true;
}

// Lets f1 absorb f0: two triangles leave one quad, 3 + 3 - 2 sides. Returns false, with nothing
// changed, when is_removal_ok() refuses.
bool SurfaceMesh::remove_edge(Edge e)
{
    if (!is_removal_ok(e))
        return false;

    const Halfedge h0 = halfedge(e, 0);
    const Halfedge h1 = halfedge(e, 1);
    const Vertex v0 = to_vertex(h0);
    const Vertex v1 = to_vertex(h1);
    const Face f0 = face(h0);
    const Face f1 = face(h1);
    const Halfedge h0_prev = prev_halfedge(h0);
    const Halfedge h0_next = next_halfedge(h0);
    const Halfedge h1_prev = prev_halfedge(h1);
    const Halfedge h1_next = next_halfedge(h1);

    if (halfedge(v0) == h1)
        set_halfedge(v0, h0_next);
    if (halfedge(v1) == h0)
        set_halfedge(v1, h1_next);

    // Must precede the relinking, after which a walk around f0 would run into the halfedges of f1.
    for (const Halfedge h : halfedges(f0))
        set_face(h, f1);

    set_next_halfedge(h1_prev, h0_next);
    set_next_halfedge(h0_prev, h1_next);

    if (halfedge(f1) == h1)
        set_halfedge(f1, h1_next);

    mark_deleted(f0);
    mark_deleted(e);
    return true;
}

// The faces are gathered first because delete_face() rewrites the links the walk around v follows.
// It may also flag v when its last edge goes, hence the second test; a vertex without faces is
// flagged here.
void SurfaceMesh::delete_vertex(Vertex v)
{
    if (is_deleted(v))
        return;

    std::vector<Face> incident_faces;
    incident_faces.reserve(6);
    for (const Face f : faces(v))
        incident_faces.push_back(f);
    for (const Face f : incident_faces)
        delete_face(f);

    if (!is_deleted(v))
        mark_deleted(v);
}

// The edge is not flagged here: delete_face() does that once neither side has a face.
void SurfaceMesh::delete_edge(Edge e)
{
    if (is_deleted(e))
        return;
    const Face f0 = face(halfedge(e, 0));
    const Face f1 = face(halfedge(e, 1));
    if (f0.is_valid())
        delete_face(f0);
    if (f1.is_valid())
        delete_face(f1);
}

// An edge goes along only if its other side has no face, and a vertex only with its last edge.
// Deleting a lone triangle thus takes three edges and three vertices, while one with neighbours on
// all sides takes only itself.
void SurfaceMesh::delete_face(Face f)
{
    if (is_deleted(f))
        return;
    mark_deleted(f);

    std::vector<Edge> deleted_edges;
    deleted_edges.reserve(3);
    std::vector<Vertex> face_vertices;
    face_vertices.reserve(3);

    for (const Halfedge hc : halfedges(f)) {
        // Without a face this side is boundary too, so a boundary opposite means the edge borders
        // no face. Relinking waits until the walk is over.
        set_face(hc, Face());
        if (is_boundary(opposite_halfedge(hc)))
            deleted_edges.push_back(edge(hc));
        face_vertices.push_back(to_vertex(hc));
    }

    for (const Edge e : deleted_edges) {
        const Halfedge h0 = halfedge(e, 0);
        const Vertex v0 = to_vertex(h0);
        const Halfedge next0 = next_halfedge(h0);
        const Halfedge prev0 = prev_halfedge(h0);

        const Halfedge h1 = halfedge(e, 1);
        const Vertex v1 = to_vertex(h1);
        const Halfedge next1 = next_halfedge(h1);
        const Halfedge prev1 = prev_halfedge(h1);

        set_next_halfedge(prev0, next1);
        set_next_halfedge(prev1, next0);

        if (!is_deleted(e))
            mark_deleted(e);

        if (halfedge(v0) == h1) {
            // next0 follows h0 out of v0. If it is h1, the path turns straight back, so this was
            // the last edge at v0.
            if (next0 == h1) {
                if (!is_deleted(v0))
                    mark_deleted(v0);
            } else {
                set_halfedge(v0, next0);
            }
        }

        if (halfedge(v1) == h0) {
            if (next1 == h0) {
                if (!is_deleted(v1))
                    mark_deleted(v1);
            } else {
                set_halfedge(v1, next1);
            }
        }
    }

    // The corners now touch a hole, so their outgoing halfedges are settled again, after the last
    // relinking.
    for (const Vertex v : face_vertices)
        adjust_outgoing_halfedge(v);

    has_garbage_ = true;
}

namespace {

using SwapPairs = std::vector<std::pair<size_t, size_t>>;

// Moves live elements from the end into the holes (an element before the
// first hole keeps its index), each index swapped at most once: swaps the
// flags and keeps the pairs for the other arrays; returns the live count.
// The flags are walked by two bit iterators: indexing a bit vector costs a
// division and a sign test a read.
size_t compact(std::vector<bool> &deleted, SwapPairs &pairs)
{
    // Flags 0 1 0 1 0, with 1 for deleted, swap 1 and 4 to give 0 0 0 1 1; the cursors meet at 3
    // and 3 is returned. Empty input leaves early because n - 1 would wrap.
    const size_t n = deleted.size();
    if (n == 0)
        return 0;
    pairs.reserve(n / 2);
    size_t i0 = 0, i1 = n - 1;
    auto d0 = deleted.begin(), d1 = deleted.begin() + static_cast<std::ptrdiff_t>(i1);
    for (;;) {
        while (!*d0 && i0 < i1)
            ++i0, ++d0;
        while (*d1 && i0 < i1)
            --i1, --d1;
        if (i0 >= i1)
            break;
        pairs.emplace_back(i0, i1);
        *d0 = false;
        *d1 = true;
    }
    // Everything before the meeting point is live and everything after it deleted, so only this
    // element is still open.
    return *d0 ? i0 : i0 + 1;
}

// Where each element goes: its partner for a swapped one, itself otherwise.
std::unique_ptr<IndexType[]> destinations(size_t n, const SwapPairs &pairs)
{
    std::unique_ptr<IndexType[]> map(new IndexType[n]);
    const auto count = static_cast<IndexType>(n);
    for (IndexType i = 0; i < count; ++i)
        map[i] = i;
    // No index is in two pairs, so the map is its own inverse.
    for (const auto &[a, b] : pairs) {
        map[a] = IndexType(b);
        map[b] = IndexType(a);
    }
    return map;
}

} // namespace

void SurfaceMesh::garbage_collection()
{
    if (!has_garbage_)
        return;

    size_t nV = vertices_size();
    size_t nE = edges_size();
    size_t nH = halfedges_size();
    size_t nF = faces_size();

    // The names are reserved; a caller's array under one of them is refused
    // as adding it would be, and the mesh is not touched.
    bool reserved = false;
    for (auto [props, name] : {std::pair<PropertyContainer *, const char *>{&vprops_, "v:garbage-collection"},
                               {&hprops_, "h:garbage-collection"},
                               {&fprops_, "f:garbage-collection"}})
        if (props->exists(name)) {
            props->add<IndexType>(name);
            reserved = true;
        }
    if (reserved)
        throw InvalidInputException("garbage_collection: Reserved property name in use.");

    SwapPairs vpairs, epairs, fpairs;
    nV = compact(vdeleted_.vector(), vpairs);
    nE = compact(edeleted_.vector(), epairs);
    nH = 2 * nE;
    nF = compact(fdeleted_.vector(), fpairs);
    SwapPairs hpairs;
    hpairs.reserve(2 * epairs.size());
    // Halfedges 2e and 2e + 1 move with edge e: swapping edges 3 and 7 swaps halfedges 6 with 14
    // and 7 with 15.
    for (const auto &[a, b] : epairs) {
        hpairs.emplace_back(2 * a, 2 * b);
        hpairs.emplace_back(2 * a + 1, 2 * b + 1);
    }
    // compact() has already swapped the flags, so the flag array is named in each call that has
    // one.
    vprops_.swap_pairs(vpairs, &vdeleted_.array());
    eprops_.swap_pairs(epairs, &edeleted_.array());
    hprops_.swap_pairs(hpairs, nullptr);
    fprops_.swap_pairs(fpairs, &fdeleted_.array());

    // The links are remapped on the arrays themselves: through the handles
    // every access reloads the array it goes to.
    {
        // Links still hold old indices, so the maps need the full old sizes; the arrays are cut
        // only after the remap.
        const auto vm = destinations(vertices_size(), vpairs);
        const auto hm = destinations(halfedges_size(), hpairs);
        const auto fm = destinations(faces_size(), fpairs);
        std::vector<VertexConnectivity> &vc = vconn_.vector();
        std::vector<HalfedgeConnectivity> &hc = hconn_.vector();
        std::vector<FaceConnectivity> &fc = fconn_.vector();
        for (size_t i = 0; i < nV; ++i)
            if (vc[i].halfedge_.is_valid())
                vc[i].halfedge_ = Halfedge(hm[vc[i].halfedge_.idx()]);
        // Previous links are rebuilt, not mapped: i is the predecessor of its own successor. This
        // relies on live halfedges forming closed loops.
        for (size_t i = 0; i < nH; ++i) {
            HalfedgeConnectivity &c = hc[i];
            c.vertex_ = Vertex(vm[c.vertex_.idx()]);
            const Halfedge next(hm[c.next_halfedge_.idx()]);
            c.next_halfedge_ = next;
            hc[next.idx()].prev_halfedge_ = Halfedge(IndexType(i));
            if (c.face_.is_valid())
                c.face_ = Face(fm[c.face_.idx()]);
        }
        for (size_t i = 0; i < nF; ++i)
            fc[i].halfedge_ = Halfedge(hm[fc[i].halfedge_.idx()]);
    }

    // Live elements now fill the front, so the cut drops just the deleted ones.
    vprops_.resize(nV);
    vprops_.free_memory();
    hprops_.resize(nH);
    hprops_.free_memory();
    eprops_.resize(nE);
    eprops_.free_memory();
    fprops_.resize(nF);
    fprops_.free_memory();

    deleted_vertices_ = deleted_edges_ = deleted_faces_ = 0;
    has_garbage_ = false;
}

} // namespace pmp
