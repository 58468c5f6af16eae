// The mesh's whole-mesh operations, its element makers, add_face and the
// topology queries.
#include "externals/geometry/pmp/surface_mesh.h"

#include <iostream>

namespace pmp {

namespace {

// Each kind stops one short of the invalid index.
constexpr size_t max_elements = PMP_MAX_INDEX - 1;

} // namespace

SurfaceMesh::SurfaceMesh() { bind_standard_properties(); }

// Everything but the containers' arrays is made empty first; operator= does
// the rest, and the members release what it made when it throws.
SurfaceMesh::SurfaceMesh(const SurfaceMesh &rhs) { operator=(rhs); }

SurfaceMesh::~SurfaceMesh() = default;

// Looks each standard property up by name and type, adding what is missing.
void SurfaceMesh::bind_standard_properties()
{
    vpoint_ = vertex_property<Point>("v:point", Point(0, 0, 0));
    vconn_ = vertex_property<VertexConnectivity>("v:connectivity");
    hconn_ = halfedge_property<HalfedgeConnectivity>("h:connectivity");
    fconn_ = face_property<FaceConnectivity>("f:connectivity");
    vdeleted_ = vertex_property<bool>("v:deleted", false);
    edeleted_ = edge_property<bool>("e:deleted", false);
    fdeleted_ = face_property<bool>("f:deleted", false);
}

SurfaceMesh &SurfaceMesh::operator=(const SurfaceMesh &rhs)
{
    if (this == &rhs)
        return *this;
    vprops_.copy_from(rhs.vprops_);
    hprops_.copy_from(rhs.hprops_);
    eprops_.copy_from(rhs.eprops_);
    fprops_.copy_from(rhs.fprops_);
    bind_standard_properties();
    deleted_vertices_ = rhs.deleted_vertices_;
    deleted_edges_ = rhs.deleted_edges_;
    deleted_faces_ = rhs.deleted_faces_;
    has_garbage_ = rhs.has_garbage_;
    return *this;
}

namespace {

template <typename T> void copy_entries(Property<T> to, const Property<T> &from)
{
    to.vector() = from.vector();
    to.array().set_default_value(from.array().default_value());
}

} // namespace

SurfaceMesh &SurfaceMesh::assign(const SurfaceMesh &rhs)
{
    if (this == &rhs)
        return *this;
    vprops_.clear();
    hprops_.clear();
    eprops_.clear();
    fprops_.clear();
    bind_standard_properties();
    copy_entries(vpoint_, rhs.vpoint_);
    copy_entries(vconn_, rhs.vconn_);
    copy_entries(hconn_, rhs.hconn_);
    copy_entries(fconn_, rhs.fconn_);
    copy_entries(vdeleted_, rhs.vdeleted_);
    copy_entries(edeleted_, rhs.edeleted_);
    copy_entries(fdeleted_, rhs.fdeleted_);
    vprops_.resize(rhs.vertices_size());
    hprops_.resize(rhs.halfedges_size());
    eprops_.resize(rhs.edges_size());
    fprops_.resize(rhs.faces_size());
    deleted_vertices_ = rhs.deleted_vertices_;
    deleted_edges_ = rhs.deleted_edges_;
    deleted_faces_ = rhs.deleted_faces_;
    has_garbage_ = rhs.has_garbage_;
    return *this;
}

void SurfaceMesh::clear()
{
    vprops_.clear();
    hprops_.clear();
    eprops_.clear();
    fprops_.clear();
    bind_standard_properties();
    deleted_vertices_ = 0;
    deleted_edges_ = 0;
    deleted_faces_ = 0;
    has_garbage_ = false;
}

void SurfaceMesh::free_memory()
{
    vprops_.free_memory();
    hprops_.free_memory();
    eprops_.free_memory();
    fprops_.free_memory();
}

void SurfaceMesh::reserve(size_t nvertices, size_t nedges, size_t nfaces)
{
    vprops_.reserve(nvertices);
    hprops_.reserve(2 * nedges);
    eprops_.reserve(nedges);
    fprops_.reserve(nfaces);
}

void SurfaceMesh::property_stats() const
{
    const auto print = [](const char *heading, const PropertyContainer &c) {
        std::cout << heading << " properties:\n";
        for (const auto &name : c.properties())
            std::cout << "\t" << name << std::endl;
    };
    print("point", vprops_);
    print("halfedge", hprops_);
    print("edge", eprops_);
    print("face", fprops_);
}

Vertex SurfaceMesh::new_vertex()
{
    if (vertices_size() >= max_elements)
        throw AllocationException("SurfaceMesh: cannot allocate vertex, zez. index reached");
    vprops_.push_back();
    return Vertex(IndexType(vertices_size() - 1));
}

Halfedge SurfaceMesh::new_edge(Vertex start, Vertex end)
{
    if (halfedges_size() >= max_elements)
        throw AllocationException("SurfaceMesh: cannot allocate edge, zez. index reached");
    eprops_.push_back();
    hprops_.push_back();
    hprops_.push_back();
    const Edge e(IndexType(edges_size() - 1));
    const Halfedge h0(halfedge(e, 0));
    const Halfedge h1(halfedge(e, 1));
    set_vertex(h0, end);
    set_vertex(h1, start);
    return h0;
}

Face SurfaceMesh::new_face()
{
    if (faces_size() >= max_elements)
        throw AllocationException("SurfaceMesh: cannot allocate face, zez. index reached");
    fprops_.push_back();
    return Face(IndexType(faces_size() - 1));
}

Vertex SurfaceMesh::add_vertex(const Point &p)
{
    const Vertex v = new_vertex();
    vpoint_[v] = p;
    return v;
}

Face SurfaceMesh::add_triangle(Vertex v0, Vertex v1, Vertex v2)
{
    add_face_vertices_.resize(3);
    add_face_vertices_[0] = v0;
    add_face_vertices_[1] = v1;
    add_face_vertices_[2] = v2;
    return add_face(add_face_vertices_);
}

Face SurfaceMesh::add_quad(Vertex v0, Vertex v1, Vertex v2, Vertex v3)
{
    add_face_vertices_.resize(4);
    add_face_vertices_[0] = v0;
    add_face_vertices_[1] = v1;
    add_face_vertices_[2] = v2;
    add_face_vertices_[3] = v3;
    return add_face(add_face_vertices_);
}

Face SurfaceMesh::add_face(const std::vector<Vertex> &vertices)
{
    const size_t n = vertices.size();

    // A repeated vertex would link a halfedge to itself.
    bool distinct = n >= 3;
    for (size_t i = 0; distinct && i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (vertices[i] == vertices[j]) {
                distinct = false;
                break;
            }
    if (!distinct)
        throw InvalidInputException("add_face: Fewer than three distinct vertices.");

    auto &halfedges = add_face_halfedges_;
    auto &is_new = add_face_is_new_;
    auto &needs_adjust = add_face_needs_adjust_;
    auto &next_cache = add_face_next_cache_;
    halfedges.assign(n, Halfedge());
    is_new.assign(n, false);
    needs_adjust.assign(n, false);
    next_cache.clear();
    next_cache.reserve(3 * n);

    // Every test comes before the first change, so a refusal leaves the mesh
    // as it was.
    for (size_t i = 0, ii = 1; i < n; ++i, ++ii, ii %= n) {
        if (!is_boundary(vertices[i]))
            throw TopologyException("SurfaceMesh::add_face: Complex vertex.");
        halfedges[i] = find_halfedge(vertices[i], vertices[ii]);
        is_new[i] = !halfedges[i].is_valid();
        if (!is_new[i] && !is_boundary(halfedges[i]))
            throw TopologyException("SurfaceMesh::add_face: Complex edge.");
    }

    // Where two old sides meet at a vertex but are not consecutive, the patch
    // between them moves to another gap of the boundary around that vertex.
    for (size_t i = 0, ii = 1; i < n; ++i, ++ii, ii %= n) {
        if (is_new[i] || is_new[ii])
            continue;
        const Halfedge inner_prev = halfedges[i];
        const Halfedge inner_next = halfedges[ii];
        if (next_halfedge(inner_prev) == inner_next)
            continue;
        Halfedge boundary_prev = opposite_halfedge(inner_next);
        do
            boundary_prev = opposite_halfedge(next_halfedge(boundary_prev));
        while (!is_boundary(boundary_prev) || boundary_prev == inner_prev);
        const Halfedge boundary_next = next_halfedge(boundary_prev);
        if (boundary_next == inner_next)
            throw TopologyException("SurfaceMesh::add_face: Patch re-linking failed.");
        const Halfedge patch_start = next_halfedge(inner_prev);
        const Halfedge patch_end = prev_halfedge(inner_next);
        next_cache.emplace_back(boundary_prev, patch_start);
        next_cache.emplace_back(patch_end, boundary_next);
        next_cache.emplace_back(inner_prev, inner_next);
    }

    for (size_t i = 0, ii = 1; i < n; ++i, ++ii, ii %= n)
        if (is_new[i])
            halfedges[i] = new_edge(vertices[i], vertices[ii]);

    const Face f = new_face();
    set_halfedge(f, halfedges[n - 1]);

    for (size_t i = 0, ii = 1; i < n; ++i, ++ii, ii %= n) {
        const Vertex v = vertices[ii];
        const Halfedge inner_prev = halfedges[i];
        const Halfedge inner_next = halfedges[ii];
        const int id = (is_new[i] ? 1 : 0) | (is_new[ii] ? 2 : 0);
        if (id) {
            const Halfedge outer_prev = opposite_halfedge(inner_next);
            const Halfedge outer_next = opposite_halfedge(inner_prev);
            switch (id) {
            case 1:
                next_cache.emplace_back(prev_halfedge(inner_next), outer_next);
                set_halfedge(v, outer_next);
                break;
            case 2:
                next_cache.emplace_back(outer_prev, next_halfedge(inner_prev));
                set_halfedge(v, next_halfedge(inner_prev));
                break;
            case 3:
                if (!halfedge(v).is_valid()) {
                    set_halfedge(v, outer_next);
                    next_cache.emplace_back(outer_prev, outer_next);
                } else {
                    const Halfedge boundary_next = halfedge(v);
                    const Halfedge boundary_prev = prev_halfedge(boundary_next);
                    next_cache.emplace_back(boundary_prev, outer_next);
                    next_cache.emplace_back(outer_prev, boundary_next);
                }
                break;
            }
            next_cache.emplace_back(inner_prev, inner_next);
        } else {
            needs_adjust[ii] = (halfedge(v) == inner_next);
        }
        set_face(halfedges[i], f);
    }

    // Later pairs overwrite earlier ones on purpose: keep the order.
    for (const auto &[a, b] : next_cache)
        set_next_halfedge(a, b);

    for (size_t i = 0; i < n; ++i)
        if (needs_adjust[i])
            adjust_outgoing_halfedge(vertices[i]);

    return f;
}

Halfedge SurfaceMesh::find_halfedge(Vertex start, Vertex end) const
{
    const Halfedge h0 = halfedge(start);
    if (h0.is_valid()) {
        Halfedge h = h0;
        do {
            if (to_vertex(h) == end)
                return h;
            h = cw_rotated_halfedge(h);
        } while (h != h0);
    }
    return Halfedge();
}

Edge SurfaceMesh::find_edge(Vertex a, Vertex b) const
{
    const Halfedge h = find_halfedge(a, b);
    return h.is_valid() ? edge(h) : Edge();
}

void SurfaceMesh::adjust_outgoing_halfedge(Vertex v)
{
    const Halfedge h0 = halfedge(v);
    if (!h0.is_valid())
        return;
    Halfedge h = h0;
    do {
        if (is_boundary(h)) {
            set_halfedge(v, h);
            return;
        }
        h = cw_rotated_halfedge(h);
    } while (h != h0);
}

Halfedge SurfaceMesh::first_face_halfedge(Vertex v) const
{
    const Halfedge h0 = halfedge(v);
    if (!h0.is_valid())
        return Halfedge();
    Halfedge h = h0;
    do {
        if (!is_boundary(h))
            return h;
        h = ccw_rotated_halfedge(h);
    } while (h != h0);
    return Halfedge();
}

size_t SurfaceMesh::valence(Vertex v) const
{
    size_t count = 0;
    for ([[maybe_unused]] auto h : halfedges(v))
        ++count;
    return count;
}

size_t SurfaceMesh::valence(Face f) const
{
    size_t count = 0;
    for ([[maybe_unused]] auto h : halfedges(f))
        ++count;
    return count;
}

bool SurfaceMesh::is_triangle_mesh() const
{
    for (auto f : faces())
        if (valence(f) != 3)
            return false;
    return true;
}

bool SurfaceMesh::is_quad_mesh() const
{
    for (auto f : faces())
        if (valence(f) != 4)
            return false;
    return true;
}

} // namespace pmp
