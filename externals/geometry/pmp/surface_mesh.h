// A polygon surface as a half-edge structure: every vertex, halfedge, edge
// and face is an index into parallel named arrays (the properties). Edge e
// owns halfedges 2e and 2e+1. Deletion only marks elements; garbage
// collection removes them and renumbers the rest.
#pragma once

#include "externals/geometry/pmp/exceptions.h"
#include "externals/geometry/pmp/properties.h"
#include "externals/geometry/pmp/types.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace pmp {

template <typename T> class VertexProperty : public Property<T> {
public:
    VertexProperty() = default;
    explicit VertexProperty(Property<T> p) : Property<T>(p) {}
    using Property<T>::operator[];
    typename Property<T>::reference operator[](Vertex v) { return Property<T>::operator[](v.idx()); }
    typename Property<T>::const_reference operator[](Vertex v) const { return Property<T>::operator[](v.idx()); }
};

template <typename T> class HalfedgeProperty : public Property<T> {
public:
    HalfedgeProperty() = default;
    explicit HalfedgeProperty(Property<T> p) : Property<T>(p) {}
    using Property<T>::operator[];
    typename Property<T>::reference operator[](Halfedge h) { return Property<T>::operator[](h.idx()); }
    typename Property<T>::const_reference operator[](Halfedge h) const { return Property<T>::operator[](h.idx()); }
};

template <typename T> class EdgeProperty : public Property<T> {
public:
    EdgeProperty() = default;
    explicit EdgeProperty(Property<T> p) : Property<T>(p) {}
    using Property<T>::operator[];
    typename Property<T>::reference operator[](Edge e) { return Property<T>::operator[](e.idx()); }
    typename Property<T>::const_reference operator[](Edge e) const { return Property<T>::operator[](e.idx()); }
};

template <typename T> class FaceProperty : public Property<T> {
public:
    FaceProperty() = default;
    explicit FaceProperty(Property<T> p) : Property<T>(p) {}
    using Property<T>::operator[];
    typename Property<T>::reference operator[](Face f) { return Property<T>::operator[](f.idx()); }
    typename Property<T>::const_reference operator[](Face f) const { return Property<T>::operator[](f.idx()); }
};

class SurfaceMesh {
public:
    struct VertexConnectivity {
        Halfedge halfedge_; // outgoing
    };
    struct HalfedgeConnectivity {
        Face face_;
        Vertex vertex_; // to-vertex
        Halfedge next_halfedge_;
        Halfedge prev_halfedge_;
    };
    struct FaceConnectivity {
        Halfedge halfedge_;
    };

    // Ascending indices up to the count at the time the range was made;
    // while the mesh has garbage, deleted elements are skipped. The skip
    // stops at that count, or an element the loop added and deleted would
    // carry it past the end.
    template <typename H> class Iterator {
    public:
        Iterator(H handle, const SurfaceMesh *mesh, IndexType end) : handle_(handle), mesh_(mesh), end_(end) { skip(); }
        H operator*() const { return handle_; }
        bool operator==(const Iterator &rhs) const { return handle_ == rhs.handle_; }
        bool operator!=(const Iterator &rhs) const { return handle_ != rhs.handle_; }
        Iterator &operator++()
        {
            handle_ = H(handle_.idx() + 1);
            skip();
            return *this;
        }

    private:
        void skip()
        {
            while (handle_.idx() < end_ && mesh_->has_garbage() && mesh_->is_valid_index(handle_) && mesh_->is_deleted(handle_))
                handle_ = H(handle_.idx() + 1);
        }
        H handle_;
        const SurfaceMesh *mesh_;
        IndexType end_;
    };

    template <typename H> class Range {
    public:
        Range(Iterator<H> b, Iterator<H> e) : begin_(b), end_(e) {}
        Iterator<H> begin() const { return begin_; }
        Iterator<H> end() const { return end_; }

    private:
        Iterator<H> begin_, end_;
    };

    using VertexIterator = Iterator<Vertex>;
    using HalfedgeIterator = Iterator<Halfedge>;
    using EdgeIterator = Iterator<Edge>;
    using FaceIterator = Iterator<Face>;

    // Walks a ring of halfedges from its start until the start comes round.
    // Kind picks the step and what is yielded.
    enum class Ring { VertexHalfedges, VertexVertices, VertexEdges, VertexFaces, FaceHalfedges, FaceVertices };

    template <Ring K> class Circulator {
    public:
        Circulator(const SurfaceMesh *mesh, Halfedge start) : mesh_(mesh), start_(start), h_(start), done_(!start.is_valid()) {}
        static Circulator end(const SurfaceMesh *mesh) { return Circulator(mesh, Halfedge()); }

        auto operator*() const
        {
            if constexpr (K == Ring::VertexVertices || K == Ring::FaceVertices)
                return mesh_->to_vertex(h_);
            else if constexpr (K == Ring::VertexEdges)
                return mesh_->edge(h_);
            else if constexpr (K == Ring::VertexFaces)
                return mesh_->face(h_);
            else
                return h_;
        }
        bool operator==(const Circulator &rhs) const { return done_ == rhs.done_ && (done_ || h_ == rhs.h_); }
        bool operator!=(const Circulator &rhs) const { return !(*this == rhs); }
        Circulator &operator++()
        {
            if constexpr (K == Ring::FaceHalfedges || K == Ring::FaceVertices) {
                h_ = mesh_->next_halfedge(h_);
            } else if constexpr (K == Ring::VertexFaces) {
                do
                    h_ = mesh_->ccw_rotated_halfedge(h_);
                while (mesh_->is_boundary(h_));
            } else {
                h_ = mesh_->ccw_rotated_halfedge(h_);
            }
            if (h_ == start_)
                done_ = true;
            return *this;
        }

    private:
        const SurfaceMesh *mesh_;
        Halfedge start_, h_;
        bool done_;
    };

    template <Ring K> class CirculatorRange {
    public:
        CirculatorRange(const SurfaceMesh *mesh, Halfedge start) : begin_(mesh, start), end_(Circulator<K>::end(mesh)) {}
        Circulator<K> begin() const { return begin_; }
        Circulator<K> end() const { return end_; }

    private:
        Circulator<K> begin_, end_;
    };

    using HalfedgeAroundVertexCirculator = Circulator<Ring::VertexHalfedges>;
    using VertexAroundVertexCirculator = Circulator<Ring::VertexVertices>;
    using EdgeAroundVertexCirculator = Circulator<Ring::VertexEdges>;
    using FaceAroundVertexCirculator = Circulator<Ring::VertexFaces>;
    using HalfedgeAroundFaceCirculator = Circulator<Ring::FaceHalfedges>;
    using VertexAroundFaceCirculator = Circulator<Ring::FaceVertices>;

    // --- whole mesh ---

    SurfaceMesh();
    SurfaceMesh(const SurfaceMesh &rhs);
    virtual ~SurfaceMesh();
    SurfaceMesh &operator=(const SurfaceMesh &rhs);
    SurfaceMesh &assign(const SurfaceMesh &rhs);
    virtual void clear();
    void free_memory();
    void reserve(size_t nvertices, size_t nedges, size_t nfaces);
    void property_stats() const;

    // Another thread stores true to stop a cancellable algorithm.
    std::atomic<bool> cancel_requested{false};

    // --- construction ---

    Vertex add_vertex(const Point &p);
    Face add_face(const std::vector<Vertex> &vertices);
    Face add_triangle(Vertex v0, Vertex v1, Vertex v2);
    Face add_quad(Vertex v0, Vertex v1, Vertex v2, Vertex v3);

    Vertex new_vertex();
    Halfedge new_edge(Vertex start, Vertex end);
    Face new_face();

    // --- counts ---

    size_t vertices_size() const { return vprops_.size(); }
    size_t halfedges_size() const { return hprops_.size(); }
    size_t edges_size() const { return eprops_.size(); }
    size_t faces_size() const { return fprops_.size(); }
    size_t n_vertices() const { return vertices_size() - deleted_vertices_; }
    size_t n_halfedges() const { return halfedges_size() - 2 * size_t(deleted_edges_); }
    size_t n_edges() const { return edges_size() - deleted_edges_; }
    size_t n_faces() const { return faces_size() - deleted_faces_; }
    bool is_empty() const { return n_vertices() == 0; }

    bool has_garbage() const { return has_garbage_; }

    bool is_deleted(Vertex v) const { return vdeleted_[v]; }
    bool is_deleted(Halfedge h) const { return edeleted_[edge(h)]; }
    bool is_deleted(Edge e) const { return edeleted_[e]; }
    bool is_deleted(Face f) const { return fdeleted_[f]; }

    bool is_valid_index(Vertex v) const { return v.idx() < vertices_size(); }
    bool is_valid_index(Halfedge h) const { return h.idx() < halfedges_size(); }
    bool is_valid_index(Edge e) const { return e.idx() < edges_size(); }
    bool is_valid_index(Face f) const { return f.idx() < faces_size(); }

    // --- connectivity ---

    Halfedge halfedge(Vertex v) const { return vconn_[v].halfedge_; }
    void set_halfedge(Vertex v, Halfedge h) { vconn_[v].halfedge_ = h; }
    bool is_boundary(Vertex v) const
    {
        const Halfedge h(halfedge(v));
        return !(h.is_valid() && face(h).is_valid());
    }
    bool is_isolated(Vertex v) const { return !halfedge(v).is_valid(); }

    Vertex to_vertex(Halfedge h) const { return hconn_[h].vertex_; }
    Vertex from_vertex(Halfedge h) const { return to_vertex(opposite_halfedge(h)); }
    void set_vertex(Halfedge h, Vertex v) { hconn_[h].vertex_ = v; }
    Face face(Halfedge h) const { return hconn_[h].face_; }
    void set_face(Halfedge h, Face f) { hconn_[h].face_ = f; }
    Halfedge next_halfedge(Halfedge h) const { return hconn_[h].next_halfedge_; }
    Halfedge prev_halfedge(Halfedge h) const { return hconn_[h].prev_halfedge_; }
    // Sets both the next of h and the previous of nh.
    void set_next_halfedge(Halfedge h, Halfedge nh)
    {
        hconn_[h].next_halfedge_ = nh;
        hconn_[nh].prev_halfedge_ = h;
    }
    void set_prev_halfedge(Halfedge h, Halfedge ph)
    {
        hconn_[h].prev_halfedge_ = ph;
        hconn_[ph].next_halfedge_ = h;
    }
    Halfedge opposite_halfedge(Halfedge h) const { return Halfedge((h.idx() & 1) ? h.idx() - 1 : h.idx() + 1); }
    Halfedge ccw_rotated_halfedge(Halfedge h) const { return opposite_halfedge(prev_halfedge(h)); }
    Halfedge cw_rotated_halfedge(Halfedge h) const { return next_halfedge(opposite_halfedge(h)); }
    Edge edge(Halfedge h) const { return Edge(h.idx() >> 1); }
    bool is_boundary(Halfedge h) const { return !face(h).is_valid(); }

    Halfedge halfedge(Edge e, unsigned int i) const { return Halfedge((e.idx() << 1) + i); }
    Vertex vertex(Edge e, unsigned int i) const { return to_vertex(halfedge(e, i)); }
    bool is_boundary(Edge e) const { return is_boundary(halfedge(e, 0)) || is_boundary(halfedge(e, 1)); }

    Halfedge halfedge(Face f) const { return fconn_[f].halfedge_; }
    void set_halfedge(Face f, Halfedge h) { fconn_[f].halfedge_ = h; }

    // --- queries ---

    Halfedge find_halfedge(Vertex start, Vertex end) const;
    Edge find_edge(Vertex a, Vertex b) const;
    // Makes a boundary halfedge the vertex's outgoing one, when it has one.
    void adjust_outgoing_halfedge(Vertex v);
    size_t valence(Vertex v) const;
    size_t valence(Face f) const;
    bool is_triangle_mesh() const;
    bool is_quad_mesh() const;

    // --- edits ---

    void split(Face f, Vertex v);
    Halfedge split(Edge e, Vertex v);
    Halfedge insert_vertex(Halfedge h0, Vertex v);
    Halfedge insert_edge(Halfedge h0, Halfedge h1);
    bool is_flip_ok(Edge e) const;
    void flip(Edge e);
    bool is_collapse_ok(Halfedge v0v1) const;
    void collapse(Halfedge h);
    bool is_removal_ok(Edge e) const;
    bool remove_edge(Edge e);
    void delete_vertex(Vertex v);
    void delete_edge(Edge e);
    void delete_face(Face f);
    void garbage_collection();

    // --- positions ---

    const Point &position(Vertex v) const { return vpoint_[v]; }
    Point &position(Vertex v) { return vpoint_[v]; }
    std::vector<Point> &positions() { return vpoint_.vector(); }

    // --- ranges ---

    Range<Vertex> vertices() const { return range<Vertex>(vertices_size()); }
    Range<Halfedge> halfedges() const { return range<Halfedge>(halfedges_size()); }
    Range<Edge> edges() const { return range<Edge>(edges_size()); }
    Range<Face> faces() const { return range<Face>(faces_size()); }

    CirculatorRange<Ring::VertexVertices> vertices(Vertex v) const { return {this, halfedge(v)}; }
    CirculatorRange<Ring::VertexEdges> edges(Vertex v) const { return {this, halfedge(v)}; }
    CirculatorRange<Ring::VertexHalfedges> halfedges(Vertex v) const { return {this, halfedge(v)}; }
    // Starts at the first outgoing halfedge with a face; a vertex whose
    // edges have no face has no incident faces.
    CirculatorRange<Ring::VertexFaces> faces(Vertex v) const { return {this, first_face_halfedge(v)}; }
    CirculatorRange<Ring::FaceVertices> vertices(Face f) const { return {this, halfedge(f)}; }
    CirculatorRange<Ring::FaceHalfedges> halfedges(Face f) const { return {this, halfedge(f)}; }

    // --- properties ---

    template <typename T> VertexProperty<T> add_vertex_property(const std::string &name, const T t = T())
    {
        return VertexProperty<T>(vprops_.add<T>(name, t));
    }
    template <typename T> HalfedgeProperty<T> add_halfedge_property(const std::string &name, const T t = T())
    {
        return HalfedgeProperty<T>(hprops_.add<T>(name, t));
    }
    template <typename T> EdgeProperty<T> add_edge_property(const std::string &name, const T t = T())
    {
        return EdgeProperty<T>(eprops_.add<T>(name, t));
    }
    template <typename T> FaceProperty<T> add_face_property(const std::string &name, const T t = T())
    {
        return FaceProperty<T>(fprops_.add<T>(name, t));
    }

    template <typename T> VertexProperty<T> get_vertex_property(const std::string &name) const
    {
        return VertexProperty<T>(vprops_.get<T>(name));
    }
    template <typename T> HalfedgeProperty<T> get_halfedge_property(const std::string &name) const
    {
        return HalfedgeProperty<T>(hprops_.get<T>(name));
    }
    template <typename T> EdgeProperty<T> get_edge_property(const std::string &name) const
    {
        return EdgeProperty<T>(eprops_.get<T>(name));
    }
    template <typename T> FaceProperty<T> get_face_property(const std::string &name) const
    {
        return FaceProperty<T>(fprops_.get<T>(name));
    }

    // The property of that name, added with the default when missing.
    template <typename T> VertexProperty<T> vertex_property(const std::string &name, const T t = T())
    {
        auto p = get_vertex_property<T>(name);
        return p ? p : add_vertex_property<T>(name, t);
    }
    template <typename T> HalfedgeProperty<T> halfedge_property(const std::string &name, const T t = T())
    {
        auto p = get_halfedge_property<T>(name);
        return p ? p : add_halfedge_property<T>(name, t);
    }
    template <typename T> EdgeProperty<T> edge_property(const std::string &name, const T t = T())
    {
        auto p = get_edge_property<T>(name);
        return p ? p : add_edge_property<T>(name, t);
    }
    template <typename T> FaceProperty<T> face_property(const std::string &name, const T t = T())
    {
        auto p = get_face_property<T>(name);
        return p ? p : add_face_property<T>(name, t);
    }

    bool has_vertex_property(const std::string &name) const { return vprops_.exists(name); }
    bool has_halfedge_property(const std::string &name) const { return hprops_.exists(name); }
    bool has_edge_property(const std::string &name) const { return eprops_.exists(name); }
    bool has_face_property(const std::string &name) const { return fprops_.exists(name); }

    template <typename T> void remove_vertex_property(VertexProperty<T> &p) { vprops_.remove(p); }
    template <typename T> void remove_halfedge_property(HalfedgeProperty<T> &p) { hprops_.remove(p); }
    template <typename T> void remove_edge_property(EdgeProperty<T> &p) { eprops_.remove(p); }
    template <typename T> void remove_face_property(FaceProperty<T> &p) { fprops_.remove(p); }

    std::vector<std::string> vertex_properties() const { return vprops_.properties(); }
    std::vector<std::string> halfedge_properties() const { return hprops_.properties(); }
    std::vector<std::string> edge_properties() const { return eprops_.properties(); }
    std::vector<std::string> face_properties() const { return fprops_.properties(); }

private:
    // Indices 0 .. count - 1; the end is fixed now.
    template <typename H> Range<H> range(size_t count) const
    {
        const auto end = IndexType(count);
        return {Iterator<H>(H(0), this, end), Iterator<H>(H(end), this, end)};
    }

    friend struct SurfaceMeshTestAccess;

    void bind_standard_properties();
    Halfedge first_face_halfedge(Vertex v) const;
    void mark_deleted(Vertex v);
    void mark_deleted(Edge e);
    void mark_deleted(Face f);
    void remove_edge_helper(Halfedge h);
    void remove_loop_helper(Halfedge h);

    PropertyContainer vprops_;
    PropertyContainer hprops_;
    PropertyContainer eprops_;
    PropertyContainer fprops_;

    VertexProperty<Point> vpoint_;
    VertexProperty<VertexConnectivity> vconn_;
    HalfedgeProperty<HalfedgeConnectivity> hconn_;
    FaceProperty<FaceConnectivity> fconn_;
    VertexProperty<bool> vdeleted_;
    EdgeProperty<bool> edeleted_;
    FaceProperty<bool> fdeleted_;

    IndexType deleted_vertices_ = 0;
    IndexType deleted_edges_ = 0;
    IndexType deleted_faces_ = 0;

    bool has_garbage_ = false;

    // add_face's working storage, kept so that adding faces stops
    // allocating once it has grown.
    std::vector<Vertex> add_face_vertices_;
    std::vector<Halfedge> add_face_halfedges_;
    std::vector<bool> add_face_is_new_;
    std::vector<bool> add_face_needs_adjust_;
    std::vector<std::pair<Halfedge, Halfedge>> add_face_next_cache_;
};

} // namespace pmp
