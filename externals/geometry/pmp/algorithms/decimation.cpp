/*
 * Reduces a triangle mesh towards a target vertex count by repeated halfedge collapses, lowest
 * quadric error first. The constructor checks the mesh and claims working properties on it,
 * initialize() stores the limits and seeds quadrics, cones and seams, and the loop in decimate()
 * then does the work. A vertex with a legal collapse sits in a heap under the cost of its best
 * one; popping it collapses it, hands its error data to the surviving vertex and re-evaluates the
 * old one-ring. The steps share their state through mesh properties, so their order is fixed, and
 * the destructor takes the working properties off again.
 */
#include "externals/geometry/pmp/algorithms/decimation.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/normals.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pmp {

namespace {

constexpr Scalar float_max = std::numeric_limits<Scalar>::max();
// The smallest positive normal value, not the most negative one; unit() uses it as its threshold
// for a zero length.
constexpr Scalar float_min = std::numeric_limits<Scalar>::min();

// The symmetric 4x4 error matrix of a set of planes, upper triangle row by row.
class Quadric {
public:
    // All zero, so it is the neutral start for summing with +=.
    Quadric() = default;
    // Keeps the outer product of (a, b, c, d) with itself, so that evaluation at p gives (ax + by
    // + cz + d) squared. For the plane z = 2, (0, 0, 1, -2), only zz = 1, zw = -2 and ww = 4 are
    // non-zero; at z = 5 this gives 25 - 20 + 4 = 9, the squared distance 3 * 3.
    Quadric(double a, double b, double c, double d)
        : xx_(a * a), xy_(a * b), xz_(a * c), xw_(a * d), yy_(b * b), yz_(b * c), yw_(b * d), zz_(c * c), zw_(c * d), ww_(d * d)
    {
    }
    // The plane through p with unit normal n.
    Quadric(const Normal &n, const Point &p) : Quadric(n[0], n[1], n[2], -dot(n, p)) {}

    // Adding matrices adds squared distances, so one quadric stands for many planes at constant
    // size. A plane present in both operands counts twice afterwards.
    Quadric &operator+=(const Quadric &q)
    {
        xx_ += q.xx_;
        xy_ += q.xy_;
        xz_ += q.xz_;
        xw_ += q.xw_;
        yy_ += q.yy_;
        yz_ += q.yz_;
        yw_ += q.yw_;
        zz_ += q.zz_;
        zw_ += q.zw_;
        ww_ += q.ww_;
        return *this;
    }

    // Off-diagonal terms occur twice in the full matrix, hence the factor 2. The large terms
    // nearly cancel close to the surface, so the sum is formed in double and narrowed only at the
    // end.
    Scalar operator()(const Point &p) const
    {
        const double x = p[0], y = p[1], z = p[2];
        return Scalar(xx_ * x * x + 2.0 * xy_ * x * y + 2.0 * xz_ * x * z + 2.0 * xw_ * x + yy_ * y * y + 2.0 * yz_ * y * z +
                      2.0 * yw_ * y + zz_ * z * z + 2.0 * zw_ * z + ww_);
    }

private:
    double xx_ = 0, xy_ = 0, xz_ = 0, xw_ = 0, yy_ = 0, yz_ = 0, yw_ = 0, zz_ = 0, zw_ = 0, ww_ = 0;
};

// The smallest cone (centre normal, opening angle) seen to hold a set of normals.
class NormalCone {
public:
    // Needed as the default value of a face property; initialize() overwrites it with a real
    // normal before any merge.
    NormalCone() = default;
    explicit NormalCone(const Normal &n, Scalar angle = 0) : center_(n), angle_(angle) {}

    // Measured from the axis to the rim, so it is half of the full spread; callers compare it with
    // half of their limit.
    Scalar angle() const { return angle_; }

    NormalCone &merge(const Normal &n) { return merge(NormalCone(n)); }

    // Works in the plane through both axes, where this cone covers [-angle_, angle_] and the other
    // one is centred at center_angle. The result spans both intervals: with 10 degrees here and 20
    // degrees at an axis 60 degrees away, the range is -10 to 80, giving an angle of 45 and an
    // axis turned by 35.
    NormalCone &merge(const NormalCone &nc)
    {
        const Scalar dp = dot(center_, nc.center_);
        // Nearly parallel axes are handled apart because the division by sin(center_angle) below
        // would blow up, and rounding can push dp above 1, where acos gives NaN. The old centre is
        // kept.
        if (double(dp) > 0.99999) {
            angle_ = std::max(angle_, nc.angle_);
        } else if (double(dp) < -0.99999) {
            // Opposite axes define no plane to turn in, so the cone becomes a full turn, which
            // exceeds half of any deviation limit under 720 degrees.
            angle_ = 6.2831855f;
        } else {
            const Scalar center_angle = std::acos(dp);
            const Scalar min_angle = std::min(-angle_, center_angle - nc.angle_);
            const Scalar max_angle = std::max(angle_, center_angle + nc.angle_);
            angle_ = (max_angle - min_angle) * 0.5f;
            const Scalar axis_angle = (max_angle + min_angle) * 0.5f;
            // Spherical interpolation between the two axes: for unit inputs the result is again of
            // unit length, as the next merge needs for its acos.
            center_ = (center_ * std::sin(center_angle - axis_angle) + nc.center_ * std::sin(axis_angle)) / std::sin(center_angle);
        }
        return *this;
    }

private:
    Normal center_{0, 0, 0};
    Scalar angle_ = 0;
};

// A binary min-heap of vertices; the interface compares priorities and
// keeps each vertex's array position (-1 when not in the heap).
template <typename Entry, typename Interface> class Heap {
public:
    explicit Heap(const Interface &i) : interface_(i) {}

    void reserve(size_t n) { entries_.reserve(n); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    bool is_stored(Entry e) const { return interface_.get_heap_position(e) != -1; }

    // The element must not be stored yet. Even when it does not move, upheap() writes its
    // position, which is what makes is_stored() true.
    void insert(Entry e)
    {
        entries_.push_back(e);
        upheap(int(size()) - 1);
    }

    Entry front() const { return entries_.front(); }

    // Requires a non-empty heap. The single-element case must not go through entry(), which would
    // mark the vertex just removed as stored at position 0.
    void pop_front()
    {
        interface_.set_heap_position(entries_.front(), -1);
        if (size() > 1) {
            entry(0, entries_.back());
            entries_.pop_back();
            downheap(0);
        } else {
            entries_.pop_back();
        }
    }

    // The element must be stored, since its position is used as an index unchecked.
    void remove(Entry e)
    {
        const int pos = interface_.get_heap_position(e);
        interface_.set_heap_position(e, -1);
        // The last slot is simply dropped; refilling it from the back would write the removed
        // element's position again.
        if (pos == int(size()) - 1) {
            entries_.pop_back();
            return;
        }
        // The former last entry can come from another branch of the tree, so it may be too large
        // or too small for this slot. Both passes run, but at most one of them moves anything.
        entry(pos, entries_.back());
        entries_.pop_back();
        downheap(pos);
        upheap(pos);
    }

    // To be called after the priority of a stored element has changed, in either direction.
    void update(Entry e)
    {
        const int pos = interface_.get_heap_position(e);
        downheap(pos);
        upheap(pos);
    }

private:
    // Moves within the array go through here, so that entries_ and the stored positions stay in
    // step.
    void entry(int i, Entry e)
    {
        entries_[i] = e;
        interface_.set_heap_position(e, i);
    }

    // Equal priorities stop: only a strictly greater parent moves down.
    void upheap(int i)
    {
        // The moving element is held aside while others shift into the gap, and is written once,
        // at its final place.
        const Entry e = entries_[i];
        while (i > 0) {
            // The parent of 5 and of 6 is 2, matching the children 2 * i + 1 and 2 * i + 2 in
            // downheap().
            const int parent = (i - 1) >> 1;
            if (!interface_.less(e, entries_[parent]))
                break;
            entry(i, entries_[parent]);
            i = parent;
        }
        entry(i, e);
    }

    // Equal priorities sink: the element stops only above a greater child.
    void downheap(int i)
    {
        const Entry e = entries_[i];
        const int n = int(size());
        for (;;) {
            int child = 2 * i + 1;
            if (child >= n)
                break;
            // Descends towards the smaller child, so that the one moved up is not greater than its
            // sibling; on a tie the left child is taken.
            if (child + 1 < n && interface_.greater(entries_[child], entries_[child + 1]))
                ++child;
            if (interface_.less(e, entries_[child]))
                break;
            entry(i, entries_[child]);
            i = child;
        }
        entry(i, e);
    }

    std::vector<Entry> entries_;
    Interface interface_;
};

// The elements around the halfedge h whose collapse removes v0 and keeps v1.
struct CollapseData {
    // Has to be built before the collapse, because it reads the connectivity that the collapse
    // changes.
    CollapseData(const SurfaceMesh &mesh, Halfedge h) : v0v1(h), v1v0(mesh.opposite_halfedge(h))
    {
        v0 = mesh.to_vertex(v1v0);
        v1 = mesh.to_vertex(v0v1);
        fl = mesh.face(v0v1);
        fr = mesh.face(v1v0);
        // On a boundary edge one side has no face; its handles then stay invalid, and users test
        // vl or vr before touching that side.
        if (fl.is_valid()) {
            v1vl = mesh.next_halfedge(v0v1);
            vlv0 = mesh.next_halfedge(v1vl);
            vl = mesh.to_vertex(v1vl);
        }
        if (fr.is_valid()) {
            // The right triangle is v1, v0, vr, so from v1v0 the next halfedge leads to vr and the
            // previous one comes back from vr to v1.
            v0vr = mesh.next_halfedge(v1v0);
            vrv1 = mesh.prev_halfedge(v1v0);
            vr = mesh.to_vertex(v0vr);
        }
    }

    Halfedge v0v1, v1v0;
    Vertex v0, v1;
    Face fl, fr;
    Halfedge v1vl, vlv0, v0vr, vrv1;
    Vertex vl, vr;
};

// A texture-space direction of unit length, or zero when too short to have one.
TexCoord unit(const TexCoord &d)
{
    const Scalar n = norm(d);
    // A zero direction makes the dot product in texcoord_check() 0, so a degenerate texture edge
    // passes only where the threshold is 0 or below.
    return n > float_min ? d / n : TexCoord(0, 0);
}

// Borrows the mesh for one run: construct, initialize(), then decimate(). Copying is disabled
// because the destructor removes properties from the mesh, which must happen once.
class Decimation {
public:
    Decimation(SurfaceMesh &mesh, bool normal_cone, bool hausdorff);
    ~Decimation();
    Decimation(const Decimation &) = delete;
    Decimation &operator=(const Decimation &) = delete;

    // Angles are in degrees. Zero switches off the aspect ratio, edge length, valence, normal
    // deviation and Hausdorff limits; the two seam values apply whenever the mesh has "h:tex".
    void initialize(Scalar aspect_ratio, Scalar edge_length, unsigned valence, Scalar normal_deviation, Scalar hausdorff,
                    Scalar seam_threshold, Scalar seam_angle_deviation);
    void decimate(unsigned n_vertices);

private:
    // Compares through the live priority property, so changing the priority of a stored vertex
    // without calling update() breaks the heap order.
    struct HeapInterface {
        VertexProperty<Scalar> prio;
        VertexProperty<int> pos;

        bool less(Vertex a, Vertex b) const { return prio[a] < prio[b]; }
        bool greater(Vertex a, Vertex b) const { return prio[a] > prio[b]; }
        int get_heap_position(Vertex v) const { return pos[v]; }
        void set_heap_position(Vertex v, int p) { pos[v] = p; }
    };
    using PriorityQueue = Heap<Vertex, HeapInterface>;

    void enqueue_vertex(PriorityQueue &queue, Vertex v);
    bool is_collapse_legal(const CollapseData &cd);
    bool passes_moved_tests(const CollapseData &cd, const Point &p0);
    Scalar priority(const CollapseData &cd);
    bool texcoord_check(Halfedge h);
    void patch_texcoords(const CollapseData &cd);
    void redistribute_points(const CollapseData &cd, const Point &p0);
    Scalar aspect_ratio(Face f) const;
    Scalar distance(Face f, const Point &p) const;

    SurfaceMesh &mesh_;
    bool initialized_ = false;

    VertexProperty<Scalar> vpriority_;
    // The outgoing halfedge of the cheapest legal collapse, invalid when the vertex has none.
    VertexProperty<Halfedge> vtarget_;
    VertexProperty<int> heap_pos_;
    VertexProperty<Quadric> vquadric_;
    // Spread of the normals each face stands for, its own and those of faces merged into it. The
    // handle is invalid while the limit is off, and the loop tests it for that.
    FaceProperty<NormalCone> normal_cone_;
    // Positions of removed vertices, each kept by one face near it; they are what the Hausdorff
    // test measures.
    FaceProperty<std::vector<Point>> face_points_;
    VertexProperty<Point> vpoint_;
    // Filled by the constructor and not rewritten during the loop, so the flip test compares with
    // a face's starting normal.
    FaceProperty<Normal> fnormal_;
    VertexProperty<bool> vselected_;
    VertexProperty<bool> vfeature_;
    EdgeProperty<bool> efeature_;
    EdgeProperty<bool> seam_;
    // A halfedge carries the coordinate of the corner it points to; the corner it starts from is
    // therefore read through its predecessor.
    HalfedgeProperty<TexCoord> texcoords_;

    bool has_selection_ = false;
    bool has_features_ = false;
    Scalar normal_deviation_ = 0;
    Scalar hausdorff_error_ = 0;
    Scalar aspect_ratio_ = 0;
    Scalar edge_length_ = 0;
    Scalar seam_threshold_ = 0;
    // The smallest dot product accepted between seam directions: 0 degrees give 1, 90 give 0.5,
    // which admits a turn of up to 60 degrees, and 180 give 0.
    Scalar seam_angle_deviation_ = 0;
    unsigned valence_ = 0;

    // Working storage of the collapses, kept across them.
    std::vector<Point> points_;
    std::vector<Vertex> one_ring_;
};

// Adding a held name would give an invalid handle and a looked-up name of
// another type an invalid look-up: both are refused before any change.
void refuse_unusable_names(const SurfaceMesh &mesh, bool normal_cone, bool hausdorff)
{
    const char *op = "decimate";
    for (const char *name : {"v:quadric", "v:prio", "v:heap", "v:target"})
        refuse_taken_name(op, mesh.has_vertex_property(name), name);
    // A free name passes, and so does one already holding the expected type, which is then reused.
    auto refuse_other_type = [op](bool exists, bool usable, const char *name) {
        if (exists && !usable)
            throw InvalidInputException(std::string(op) + ": Property " + name + " has another type.");
    };
    refuse_other_type(mesh.has_edge_property("e:seam"), mesh.get_edge_property<bool>("e:seam").is_valid(), "e:seam");
    refuse_other_type(mesh.has_face_property("f:normal"), mesh.get_face_property<Normal>("f:normal").is_valid(), "f:normal");
    // With the limit off this property is neither read nor created, so a clash of its name does
    // not matter.
    if (normal_cone)
        refuse_other_type(mesh.has_face_property("f:normalCone"), mesh.get_face_property<NormalCone>("f:normalCone").is_valid(),
                          "f:normalCone");
    if (hausdorff)
        refuse_other_type(mesh.has_face_property("f:points"), mesh.get_face_property<std::vector<Point>>("f:points").is_valid(),
                          "f:points");
}

Decimation::Decimation(SurfaceMesh &mesh, bool normal_cone, bool hausdorff) : mesh_(mesh)
{
    // A constructor that throws gets no destructor call, so both refusals come before the first
    // property is added.
    if (!mesh_.is_triangle_mesh())
        throw InvalidInputException("Input is not a triangle mesh!");
    refuse_unusable_names(mesh_, normal_cone, hausdorff);
    vquadric_ = mesh_.add_vertex_property<Quadric>("v:quadric");
    seam_ = mesh_.edge_property<bool>("e:seam", false);
    vpoint_ = mesh_.vertex_property<Point>("v:point", Point(0, 0, 0));
    // Must precede initialize(), which builds the quadrics and cones from these normals.
    face_normals(mesh_);
    fnormal_ = mesh_.face_property<Normal>("f:normal", Normal(0, 0, 0));
}

// Also after a cancelled run: every working property goes, the caller's
// "f:normal" and "h:tex" stay.
Decimation::~Decimation()
{
    // decimate() removes these three itself when it finishes; they are still here only if the loop
    // was left by an exception.
    if (vpriority_)
        mesh_.remove_vertex_property(vpriority_);
    if (heap_pos_)
        mesh_.remove_vertex_property(heap_pos_);
    if (vtarget_)
        mesh_.remove_vertex_property(vtarget_);
    mesh_.remove_vertex_property(vquadric_);
    if (normal_cone_)
        mesh_.remove_face_property(normal_cone_);
    if (face_points_)
        mesh_.remove_face_property(face_points_);
    mesh_.remove_edge_property(seam_);
}

void Decimation::initialize(Scalar aspect_ratio, Scalar edge_length, unsigned valence, Scalar normal_deviation, Scalar hausdorff,
                            Scalar seam_threshold, Scalar seam_angle_deviation)
{
    aspect_ratio_ = aspect_ratio;
    edge_length_ = edge_length;
    valence_ = valence;
    normal_deviation_ = Scalar(double(normal_deviation) / 180.0 * M_PI);
    hausdorff_error_ = hausdorff;
    seam_threshold_ = seam_threshold;
    // A linear map of the degrees onto [-1, 1], compared with cosines.
    seam_angle_deviation_ = Scalar((180.0 - double(seam_angle_deviation)) / 180.0);

    if (normal_deviation_ > 0)
        normal_cone_ = mesh_.face_property<NormalCone>("f:normalCone");
    if (hausdorff_error_ > 0)
        face_points_ = mesh_.face_property<std::vector<Point>>("f:points");

    vselected_ = mesh_.get_vertex_property<bool>("v:selected");
    // A property without a single selected vertex counts as no selection; otherwise
    // is_collapse_legal() would refuse every vertex.
    has_selection_ = false;
    if (vselected_)
        for (const Vertex v : mesh_.vertices())
            if (vselected_[v]) {
                has_selection_ = true;
                break;
            }

    vfeature_ = mesh_.get_vertex_property<bool>("v:feature");
    efeature_ = mesh_.get_edge_property<bool>("e:feature");
    has_features_ = false;
    // Both properties are required because the feature tests read both.
    if (vfeature_ && efeature_)
        for (const Vertex v : mesh_.vertices())
            if (vfeature_[v]) {
                has_features_ = true;
                break;
            }

    // The planes of the faces around v all pass through v, so its quadric starts at zero error
    // there and grows with distance from those planes.
    for (const Vertex v : mesh_.vertices()) {
        Quadric q;
        for (const Face f : mesh_.faces(v))
            q += Quadric(fnormal_[f], vpoint_[v]);
        vquadric_[v] = q;
    }

    if (normal_cone_)
        for (const Face f : mesh_.faces())
            normal_cone_[f] = NormalCone(fnormal_[f]);
    // A reused property may still hold points from before.
    if (face_points_)
        for (const Face f : mesh_.faces())
            face_points_[f].clear();

    texcoords_ = mesh_.get_halfedge_property<TexCoord>("h:tex");
    if (texcoords_)
        for (const Edge e : mesh_.edges()) {
            const Halfedge h0 = mesh_.halfedge(e, 0), h1 = mesh_.halfedge(e, 1);
            // Compares the two sides at each end of the edge: h1 and the predecessor of h0 both
            // point to the start of h0, while h0 and the predecessor of h1 both point to its end.
            // A gap at either end makes a seam.
            seam_[e] = norm(TexCoord(texcoords_[h1] - texcoords_[mesh_.prev_halfedge(h0)])) > seam_threshold_ ||
                       norm(TexCoord(texcoords_[h0] - texcoords_[mesh_.prev_halfedge(h1)])) > seam_threshold_;
        }

    initialized_ = true;
}

// Ends at the target or when no legal collapse is left, so the result can keep more than
// n_vertices vertices. A target at or above the current count collapses nothing.
void Decimation::decimate(unsigned n_vertices)
{
    vpriority_ = mesh_.add_vertex_property<Scalar>("v:prio", 0);
    heap_pos_ = mesh_.add_vertex_property<int>("v:heap", 0);
    vtarget_ = mesh_.add_vertex_property<Halfedge>("v:target", Halfedge());

    PriorityQueue queue(HeapInterface{vpriority_, heap_pos_});
    queue.reserve(mesh_.n_vertices());
    for (const Vertex v : mesh_.vertices()) {
        // The property's default of 0 would read as a heap position, so it is cleared before
        // enqueue_vertex() asks is_stored().
        heap_pos_[v] = -1;
        enqueue_vertex(queue, v);
    }

    size_t nv = mesh_.n_vertices();
    while (nv > n_vertices && !queue.empty()) {
        // Asked between collapses, so leaving here does not interrupt one halfway.
        poll_cancel(mesh_);
        const Vertex v = queue.front();
        queue.pop_front();
        // The target is valid, because a vertex enters the queue only together with one.
        const CollapseData cd(mesh_, vtarget_[v]);

        // A later collapse may have made the stored one illegal; the vertex
        // returns when a neighbour's collapse re-enqueues it.
        if (!mesh_.is_collapse_ok(cd.v0v1) || !texcoord_check(cd.v0v1))
            continue;

        // Recorded now because v0 has no neighbourhood after the collapse; v1 is among these
        // vertices.
        one_ring_.clear();
        for (const Vertex w : mesh_.vertices(cd.v0))
            one_ring_.push_back(w);
        const Point p0 = vpoint_[cd.v0];

        // Has to run before the collapse, while the halfedges into v0 can still be walked. With
        // valence 1 there is no further corner to patch.
        if (texcoords_ && mesh_.valence(cd.v0) != 1)
            patch_texcoords(cd);
        mesh_.collapse(cd.v0v1);

        // v1 keeps its position and only takes over the planes v0 stood for, the same sum that
        // priority() evaluated.
        vquadric_[cd.v1] += vquadric_[cd.v0];

        if (normal_cone_) {
            for (const Face f : mesh_.faces(cd.v1))
                normal_cone_[f].merge(face_normal(mesh_, f));
            if (cd.vl.is_valid()) {
                // After the collapse v1vl borders the face that lay across the lost edge vl-v0,
                // and that face inherits the cone of the removed triangle. Data of removed faces
                // stays readable until garbage_collection().
                const Face f = mesh_.face(cd.v1vl);
                if (f.is_valid())
                    normal_cone_[f].merge(normal_cone_[cd.fl]);
            }
            if (cd.vr.is_valid()) {
                const Face f = mesh_.face(cd.vrv1);
                if (f.is_valid())
                    normal_cone_[f].merge(normal_cone_[cd.fr]);
            }
        }

        // Runs after the collapse, since the points are assigned by their distance to the new
        // triangles.
        if (face_points_)
            redistribute_points(cd, p0);

        // The neighbours' shapes and costs have changed: a stored target may be replaced, a vertex
        // may drop out, and one without a legal collapse may come back.
        for (const Vertex w : one_ring_)
            enqueue_vertex(queue, w);
        --nv;
    }

    // Compacts the mesh and renumbers its elements, so it waits until no handle from the loop is
    // needed.
    mesh_.garbage_collection();
    mesh_.remove_vertex_property(vpriority_);
    mesh_.remove_vertex_property(heap_pos_);
    mesh_.remove_vertex_property(vtarget_);
}

// Rates every outgoing halfedge and leaves the vertex stored under its cheapest legal one, or not
// stored at all. On equal costs the first one found wins.
void Decimation::enqueue_vertex(PriorityQueue &queue, Vertex v)
{
    Scalar best_prio = float_max;
    Halfedge best;
    for (const Halfedge h : mesh_.halfedges(v)) {
        const CollapseData cd(mesh_, h);
        if (is_collapse_legal(cd)) {
            const Scalar prio = priority(cd);
            if (prio < best_prio) {
                best_prio = prio;
                best = h;
            }
        }
    }
    if (best.is_valid()) {
        // Written before the queue call, which compares by this value.
        vpriority_[v] = best_prio;
        vtarget_[v] = best;
        if (queue.is_stored(v))
            queue.update(v);
        else
            queue.insert(v);
    } else {
        if (queue.is_stored(v))
            queue.remove(v);
        vpriority_[v] = -1;
        vtarget_[v] = Halfedge();
    }
}

// Connectivity and lookup tests come first, the costlier geometric ones last. Not const, since v0
// is moved for a while.
bool Decimation::is_collapse_legal(const CollapseData &cd)
{
    // Only the vertex being removed has to be selected; v1 may lie outside the selection.
    if (has_selection_ && !vselected_[cd.v0])
        return false;
    if (has_features_) {
        // A feature vertex may only slide along a feature edge, which keeps the line in place. The
        // two edges that vanish with the side triangles, vl-v0 and v0-vr, must not be features
        // either.
        if (vfeature_[cd.v0] && !efeature_[mesh_.edge(cd.v0v1)])
            return false;
        if (cd.vl.is_valid() && efeature_[mesh_.edge(cd.vlv0)])
            return false;
        if (cd.vr.is_valid() && efeature_[mesh_.edge(cd.v0vr)])
            return false;
    }
    // Pulling a boundary vertex inward would change the outline; an interior vertex may still move
    // onto the boundary.
    if (mesh_.is_boundary(cd.v0) && !mesh_.is_boundary(cd.v1))
        return false;
    // Two rotations lead back to the start when v0 has at most two edges.
    if (mesh_.cw_rotated_halfedge(mesh_.cw_rotated_halfedge(cd.v0v1)) == cd.v0v1)
        return false;
    if (!mesh_.is_collapse_ok(cd.v0v1))
        return false;
    if (!texcoord_check(cd.v0v1))
        return false;

    if (valence_) {
        const size_t val0 = mesh_.valence(cd.v0), val1 = mesh_.valence(cd.v1);
        unsigned val = unsigned(val0 + val1 - 1);
        if (cd.fl.is_valid())
            --val;
        if (cd.fr.is_valid())
            --val;
        if (val > valence_ && !(val < std::max(val0, val1)))
            return false;
    }

    if (edge_length_ != 0) {
        // Checks the edges the collapse would create, from v1 to the other neighbours of v0. v1
        // itself, vl and vr are left out because v1 is already joined to them.
        for (const Vertex w : mesh_.vertices(cd.v0))
            if (w != cd.v1 && w != cd.vl && w != cd.vr && norm(Point(vpoint_[w] - vpoint_[cd.v1])) > edge_length_)
                return false;
    }

    // The remaining tests look at the surface with v0 moved onto v1.
    const Point p0 = vpoint_[cd.v0];
    vpoint_[cd.v0] = vpoint_[cd.v1];
    const bool ok = passes_moved_tests(cd, p0);
    // The early returns of passes_moved_tests() also end up here, so the old position comes back
    // whatever the result.
    vpoint_[cd.v0] = p0;
    return ok;
}

// Expects v0 to sit at v1's position already. The side triangles fl and fr are skipped as surfaces
// throughout, since the collapse removes them.
bool Decimation::passes_moved_tests(const CollapseData &cd, const Point &p0)
{
    if (normal_deviation_ > 0) {
        // The faces across the two vanishing edges will inherit the cones of fl and fr in
        // decimate(), so the test merges the same cones beforehand.
        const Face fll = cd.vl.is_valid() ? mesh_.face(mesh_.opposite_halfedge(cd.vlv0)) : Face();
        const Face frr = cd.vr.is_valid() ? mesh_.face(mesh_.opposite_halfedge(cd.v0vr)) : Face();
        for (const Face f : mesh_.faces(cd.v0)) {
            if (f == cd.fl || f == cd.fr)
                continue;
            NormalCone nc = normal_cone_[f];
            nc.merge(face_normal(mesh_, f));
            if (f == fll)
                nc.merge(normal_cone_[cd.fl]);
            if (f == frr)
                nc.merge(normal_cone_[cd.fr]);
            // A limit of 60 degrees allows cones of up to 30 degrees around their axis.
            if (double(nc.angle()) > 0.5 * double(normal_deviation_))
                return false;
        }
    } else {
        // Without a deviation limit, a face is refused only if it turns more than 90 degrees away
        // from its stored normal.
        for (const Face f : mesh_.faces(cd.v0))
            if (f != cd.fl && f != cd.fr && dot(fnormal_[f], face_normal(mesh_, f)) < 0)
                return false;
    }

    if (aspect_ratio_ != 0) {
        const Point p1 = vpoint_[cd.v1];
        Scalar before = 0, after = 0;
        for (const Face f : mesh_.faces(cd.v0)) {
            if (f == cd.fl || f == cd.fr)
                continue;
            after = std::max(after, aspect_ratio(f));
            // Puts v0 back for a moment to measure the same face as it was, then onto v1 again,
            // where the Hausdorff test below needs it.
            vpoint_[cd.v0] = p0;
            before = std::max(before, aspect_ratio(f));
            vpoint_[cd.v0] = p1;
        }
        // Refuses only a worst ratio that is over the limit and has also grown: with a limit of
        // 10, going from 15 to 12 passes, while going from 8 to 12 does not.
        if (after > aspect_ratio_ && before < after)
            return false;
    }

    if (hausdorff_error_ > 0) {
        // Every point held around v0, including those of fl and fr, and v0's old position must lie
        // closer than the limit to at least one remaining face.
        points_.clear();
        for (const Face f : mesh_.faces(cd.v0))
            points_.insert(points_.end(), face_points_[f].begin(), face_points_[f].end());
        points_.push_back(p0);
        for (const Point &q : points_) {
            bool covered = false;
            for (const Face f : mesh_.faces(cd.v0))
                if (f != cd.fl && f != cd.fr && distance(f, q) < hausdorff_error_) {
                    covered = true;
                    break;
                }
            if (!covered)
                return false;
        }
    }
    return true;
}

// Evaluated at v1 because the collapse creates no new position; v0 simply moves there.
Scalar Decimation::priority(const CollapseData &cd)
{
    Quadric q = vquadric_[cd.v0];
    q += vquadric_[cd.v1];
    return q(vpoint_[cd.v1]);
}

bool Decimation::texcoord_check(Halfedge h)
{
    if (!texcoords_)
        return true;
    const Vertex v0 = mesh_.from_vertex(h);
    const Halfedge o = mesh_.opposite_halfedge(h);
    // Off a seam, v0 must not touch one, or the collapse would drag the seam sideways.
    if (!seam_[mesh_.edge(h)]) {
        for (const Halfedge g : mesh_.halfedges(v0))
            if (g != h && seam_[mesh_.edge(g)])
                return false;
        return true;
    }
    int seams = 0;
    for (const Halfedge g : mesh_.halfedges(v0))
        seams += seam_[mesh_.edge(g)] ? 1 : 0;
    // More than two seam edges make v0 a junction, which has to stay.
    if (seams > 2)
        return false;
    auto direction = [this](Halfedge g) { return unit(TexCoord(texcoords_[g] - texcoords_[mesh_.prev_halfedge(g)])); };
    // Visits the halfedges pointing to v0, from the predecessor of h until o is reached. For the
    // seam edge found, the path through v0 to v1 is compared on one side and the return path on
    // the other, because both sides have their own coordinates.
    for (Halfedge g = mesh_.prev_halfedge(h); g != o; g = mesh_.prev_halfedge(mesh_.opposite_halfedge(g))) {
        if (!seam_[mesh_.edge(g)])
            continue;
        if (seam_angle_deviation_ > dot(direction(h), direction(g)))
            return false;
        if (seam_angle_deviation_ > dot(direction(mesh_.opposite_halfedge(g)), direction(o)))
            return false;
    }
    return true;
}

// The corners that enter v0 will enter v1: they take v1's coordinate of
// their side of the seam, and a seam reaching v0 is carried on to v1.
void Decimation::patch_texcoords(const CollapseData &cd)
{
    const Halfedge h = cd.v0v1, o = cd.v1v0;
    const Halfedge x = mesh_.next_halfedge(h);
    const Halfedge y = mesh_.prev_halfedge(o);
    Halfedge k = h;
    bool first = true;
    const size_t n = mesh_.valence(cd.v0);
    // Covers the halfedges into v0 except o, hence one step fewer than the valence.
    for (size_t i = 0; i + 1 < n; ++i) {
        const Halfedge q = mesh_.prev_halfedge(k);
        // Up to and including the first seam halfedge the corners lie on the side of h and take
        // v1's coordinate there; later ones take the coordinate stored on y, from the side of o.
        texcoords_[q] = first ? texcoords_[h] : texcoords_[y];
        if (seam_[mesh_.edge(q)]) {
            const Vertex w = mesh_.from_vertex(q);
            // The seam edge ends at vl, where its edge merges with x. The coordinates of both
            // sides and the seam mark move to x, which survives.
            if (w == mesh_.to_vertex(x)) {
                texcoords_[mesh_.opposite_halfedge(x)] = texcoords_[q];
                texcoords_[x] = texcoords_[mesh_.opposite_halfedge(q)];
                seam_[mesh_.edge(x)] = true;
            }
            first = false;
            // The same on the right, where the edge to vr merges with y.
            if (w == mesh_.to_vertex(mesh_.next_halfedge(o))) {
                texcoords_[mesh_.opposite_halfedge(y)] = texcoords_[mesh_.opposite_halfedge(q)];
                texcoords_[y] = texcoords_[q];
                seam_[mesh_.edge(y)] = true;
            }
        }
        k = mesh_.opposite_halfedge(q);
    }
}

// The points the removed faces and v0 stood for go to their nearest face
// around v1 (the first in rotation order on a tie).
void Decimation::redistribute_points(const CollapseData &cd, const Point &p0)
{
    points_.clear();
    for (const Face f : mesh_.faces(cd.v1)) {
        // All points are gathered before any is assigned, as the lists being read are the ones
        // refilled below.
        points_.insert(points_.end(), face_points_[f].begin(), face_points_[f].end());
        face_points_[f].clear();
    }
    for (const Face f : {cd.fl, cd.fr})
        if (f.is_valid()) {
            points_.insert(points_.end(), face_points_[f].begin(), face_points_[f].end());
            // Swapping with an empty vector releases the memory, which clear() would keep; these
            // faces are gone and get no more points.
            std::vector<Point>().swap(face_points_[f]);
        }
    points_.push_back(p0);
    for (const Point &q : points_) {
        Scalar best = float_max;
        Face nearest;
        for (const Face f : mesh_.faces(cd.v1)) {
            const Scalar d = distance(f, q);
            if (d < best) {
                best = d;
                nearest = f;
            }
        }
        // Without a face around v1 that gives a usable distance, the point is dropped.
        if (nearest.is_valid())
            face_points_[nearest].push_back(q);
    }
}

Scalar Decimation::distance(Face f, const Point &p) const
{
    const Halfedge h = mesh_.halfedge(f);
    const Halfedge h1 = mesh_.next_halfedge(h);
    // Only receives the closest point, which is not needed here.
    Point nearest;
    return dist_point_triangle(p, vpoint_[mesh_.to_vertex(h)], vpoint_[mesh_.to_vertex(h1)],
                               vpoint_[mesh_.to_vertex(mesh_.next_halfedge(h1))], nearest);
}

// Largest squared edge length over twice the area; a face with all three
// corners equal gives 0/0, which counts as infinitely bad.
Scalar Decimation::aspect_ratio(Face f) const
{
    const Halfedge h = mesh_.halfedge(f);
    const Halfedge h1 = mesh_.next_halfedge(h);
    const Point &p0 = vpoint_[mesh_.to_vertex(h)];
    const Point &p1 = vpoint_[mesh_.to_vertex(h1)];
    const Point &p2 = vpoint_[mesh_.to_vertex(mesh_.next_halfedge(h1))];
    const Point d0 = p0 - p1, d1 = p1 - p2, d2 = p2 - p0;
    // A right triangle with legs 3 and 4 gives 25 / 12, about 2.08, and an equilateral one about
    // 1.15. Zero area with non-zero edges divides to infinity.
    const Scalar l = std::max(sqrnorm(d0), std::max(sqrnorm(d1), sqrnorm(d2)));
    const Scalar ratio = l / norm(cross(d0, d1));
    return std::isnan(ratio) ? std::numeric_limits<Scalar>::infinity() : ratio;
}

} // namespace

void decimate(SurfaceMesh &mesh, std::uint32_t target_vertices, Scalar aspect_ratio_limit, Scalar edge_length_limit,
              std::uint32_t valence_limit, Scalar normal_deviation, Scalar hausdorff_limit, Scalar seam_distance,
              Scalar seam_angle_deviation)
{
    // The two flags repeat the conditions under which initialize() creates the optional
    // properties, so their names are checked exactly when they will be used. The destructor cleans
    // up on an exception too.
    Decimation d(mesh, normal_deviation > 0, hausdorff_limit > 0);
    d.initialize(aspect_ratio_limit, edge_length_limit, valence_limit, normal_deviation, hausdorff_limit, seam_distance,
                 seam_angle_deviation);
    d.decimate(target_vertices);
}

} // namespace pmp
