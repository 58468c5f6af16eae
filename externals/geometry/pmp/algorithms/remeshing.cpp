/*
 * Remeshes a triangle mesh in place towards an edge length stored per vertex. run drives it:
 * preprocessing prepares locks, features, sizing and the optional reference surface, then each
 * iteration splits long edges, collapses short ones, flips towards regular valences and smooths
 * along the surface, and a removal of caps ends the work. The phases communicate through
 * properties on the mesh itself, so vertices and edges added by a split have entries as well.
 * uniform or adaptive must come before preprocessing, which reads their settings. With projection,
 * points are pulled back onto a copy of the input.
 */
#include "externals/geometry/pmp/algorithms/remeshing.h"

#include "externals/geometry/pmp/algorithms/barycentric_coordinates.h"
#include "externals/geometry/pmp/algorithms/curvature.h"
#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/normals.h"
#include "externals/geometry/pmp/algorithms/triangle_kd_tree.h"
#include "externals/geometry/pmp/algorithms/working_state.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace pmp {

namespace {

// An edge is split above 4/3 and collapsed below 0.8 of the smaller sizing at its ends. With
// sizing 1 an edge of 1.5 becomes two of 0.75, while lengths from 0.8 to 1.33 are left alone.
constexpr double four_thirds = 4.0 / 3.0;
constexpr Scalar cap_cosine = -0.9848077f; // cos 170 degrees
constexpr int max_passes = 10;
constexpr int smoothing_steps = 5;

using Point3d = Matrix<double, 3, 1>;

// Holds the settings, property handles and reference surface of a single call. Clean-up sits in
// the destructor so that locks and sizing also go when a phase throws; copying is off because two
// objects would remove the same properties.
class Remeshing {
public:
    Remeshing(SurfaceMesh &mesh, const char *operation);
    ~Remeshing();
    Remeshing(const Remeshing &) = delete;
    Remeshing &operator=(const Remeshing &) = delete;

    void uniform(Scalar edge_length, bool use_projection)
    {
        uniform_ = true;
        target_edge_length_ = edge_length;
        use_projection_ = use_projection;
    }
    void adaptive(Scalar shortest, Scalar longest, Scalar error, bool use_projection)
    {
        uniform_ = false;
        min_edge_length_ = shortest;
        max_edge_length_ = longest;
        approx_error_ = error;
        use_projection_ = use_projection;
    }

    void preprocessing();
    void split_long_edges();
    void collapse_short_edges();
    void flip_edges();
    void tangential_smoothing();
    void remove_caps();
    void postprocessing();

private:
    void adaptive_sizing();
    void project_to_reference(Vertex v);
    Point weighted_centroid(Vertex v) const;
    Point minimize_squared_areas(Vertex v) const;
    Point feature_displacement(Vertex v) const;
    // Fixed applies to smoothing only: a boundary vertex keeps its position there but can still
    // take part in splits and collapses.
    bool is_fixed(Vertex v) const { return mesh_.is_boundary(v) || locked_[v]; }
    Scalar edge_length(Edge e) const { return norm(points_[mesh_.vertex(e, 0)] - points_[mesh_.vertex(e, 1)]); }
    void remove_working_properties();

    SurfaceMesh &mesh_;
    // Copy of the mesh as it was before the first edit, shared with the kd-tree. Null when
    // projection is off.
    std::shared_ptr<SurfaceMesh> refmesh_;
    bool use_projection_ = false;
    std::unique_ptr<TriangleKdTree> kd_tree_;

    bool uniform_ = true;
    Scalar target_edge_length_ = 0;
    Scalar min_edge_length_ = 0;
    Scalar max_edge_length_ = 0;
    Scalar approx_error_ = 0;

    bool has_feature_vertices_ = false;
    bool has_feature_edges_ = false;

    VertexProperty<Point> points_;
    VertexProperty<Normal> vnormal_;
    VertexProperty<bool> vfeature_;
    EdgeProperty<bool> efeature_;
    VertexProperty<bool> locked_;
    EdgeProperty<bool> elocked_;
    // Wanted edge length at the vertex. adaptive_sizing keeps curvatures in the same array until
    // its last loop turns them into lengths.
    VertexProperty<Scalar> vsizing_;

    VertexProperty<Point> refpoints_;
    VertexProperty<Normal> refnormals_;
    VertexProperty<Scalar> refsizing_;
};

Remeshing::Remeshing(SurfaceMesh &mesh, const char *operation) : mesh_(mesh)
{
    // The checks come before anything is added to the mesh. When a constructor throws, the
    // destructor does not run, so no working property may exist at that point.
    if (!mesh_.is_triangle_mesh())
        throw InvalidInputException("Input is not a triangle mesh!");
    // The working names must be free, and the feature flags, which are
    // looked up, must be booleans: either would give an invalid handle.
    for (const char *name : {"v:locked", "v:sizing", "valence", "v:update"})
        refuse_taken_name(operation, mesh_.has_vertex_property(name), name);
    refuse_taken_name(operation, mesh_.has_edge_property("e:locked"), "e:locked");
    if (mesh_.has_vertex_property("v:feature") && !mesh_.get_vertex_property<bool>("v:feature"))
        throw InvalidInputException(std::string(operation) + ": Property v:feature has another type.");
    if (mesh_.has_edge_property("e:feature") && !mesh_.get_edge_property<bool>("e:feature"))
        throw InvalidInputException(std::string(operation) + ": Property e:feature has another type.");

    points_ = mesh_.vertex_property<Point>("v:point", Point(0, 0, 0));
    // Has to precede the next line: it creates v:normal or refuses one of another type, so the
    // lookup yields a valid handle.
    vertex_normals(mesh_);
    vnormal_ = mesh_.vertex_property<Normal>("v:normal", Normal(0, 0, 0));
    // Noted before preprocessing creates missing arrays. Later the caller's flags could not be
    // told from the remeshing's own, and the clean-up would delete them.
    has_feature_vertices_ = mesh_.has_vertex_property("v:feature");
    has_feature_edges_ = mesh_.has_edge_property("e:feature");
}

// Also on a cancelled or failed call: nothing of the remeshing's own stays.
Remeshing::~Remeshing() { remove_working_properties(); }

void Remeshing::remove_working_properties()
{
    // Called by postprocessing and again by the destructor, and also when preprocessing never set
    // the handles, so removal must accept handles that are empty or already given up.
    mesh_.remove_vertex_property(locked_);
    mesh_.remove_edge_property(elocked_);
    mesh_.remove_vertex_property(vsizing_);
    if (!has_feature_vertices_)
        mesh_.remove_vertex_property(vfeature_);
    if (!has_feature_edges_)
        mesh_.remove_edge_property(efeature_);
}

void Remeshing::preprocessing()
{
    vfeature_ = mesh_.vertex_property<bool>("v:feature", false);
    efeature_ = mesh_.edge_property<bool>("e:feature", false);
    locked_ = mesh_.add_vertex_property<bool>("v:locked", false);
    elocked_ = mesh_.add_edge_property<bool>("e:locked", false);
    vsizing_ = mesh_.add_vertex_property<Scalar>("v:sizing", 0);

    // A selection confines the changes to itself.
    const auto selected = mesh_.get_vertex_property<bool>("v:selected");
    bool has_selection = false;
    if (selected)
        for (const Vertex v : mesh_.vertices())
            if (selected[v]) {
                has_selection = true;
                break;
            }
    // An array with nothing selected counts as no selection, and the whole mesh is remeshed.
    // Otherwise an edge with one unselected end is locked as well, which keeps the rim of the
    // selection in place.
    if (has_selection) {
        for (const Vertex v : mesh_.vertices())
            locked_[v] = !selected[v];
        for (const Edge e : mesh_.edges())
            elocked_[e] = locked_[mesh_.vertex(e, 0)] || locked_[mesh_.vertex(e, 1)];
    }

    // A feature vertex can slide along one feature line only.
    for (const Vertex v : mesh_.vertices()) {
        if (!vfeature_[v])
            continue;
        int count = 0;
        for (const Halfedge h : mesh_.halfedges(v))
            if (efeature_[mesh_.edge(h)])
                ++count;
        // The end of a line, a junction of three or more lines and a single feature point have a
        // count other than 2. elocked_ was derived earlier and is not updated, so edges at such a
        // vertex can still be split and neighbours collapsed into it.
        if (mesh_.is_isolated(v) || count != 2)
            locked_[v] = true;
    }

    if (uniform_) {
        for (const Vertex v : mesh_.vertices())
            vsizing_[v] = target_edge_length_;
    } else {
        adaptive_sizing();
    }

    // Runs after the sizing is known and before the first edit, while v still names the same
    // vertex in both meshes; that is why the sizing can be copied by index. The copy's normals
    // must be computed before their handle is fetched.
    if (use_projection_) {
        refmesh_ = std::make_shared<SurfaceMesh>();
        refmesh_->assign(mesh_);
        vertex_normals(*refmesh_);
        refpoints_ = refmesh_->get_vertex_property<Point>("v:point");
        refnormals_ = refmesh_->get_vertex_property<Normal>("v:normal");
        refsizing_ = refmesh_->add_vertex_property<Scalar>("v:sizing", 0);
        for (const Vertex v : refmesh_->vertices())
            refsizing_[v] = vsizing_[v];
        kd_tree_ = std::make_unique<TriangleKdTree>(refmesh_, 0, 30);
    }
}

void Remeshing::adaptive_sizing()
{
    curvature(mesh_, Curvature::largest_absolute, 0, true, false);
    auto curv = mesh_.get_vertex_property<Scalar>("v:curv");
    // Cotangent weights are negative across wide angles. Cutting them at 0 keeps an average within
    // the range of the neighbours' values.
    auto weight = [&](Halfedge h) { return Scalar(std::max(0.0, cotan_weight(mesh_, mesh_.edge(h)))); };

    // Smooths in place, so later vertices already see their neighbours' new values. Feature
    // vertices are neither changed nor read, which keeps the strong bend at a crease from
    // spreading into the surface.
    for (const Vertex v : mesh_.vertices()) {
        if (mesh_.is_isolated(v) || vfeature_[v])
            continue;
        Scalar c = 0, ww = 0;
        for (const Halfedge h : mesh_.halfedges(v)) {
            const Vertex n = mesh_.to_vertex(h);
            if (vfeature_[n])
                continue;
            const Scalar w = weight(h);
            c += w * curv[n];
            ww += w;
        }
        if (ww != 0)
            curv[v] = c / ww;
    }

    // Boundary and feature vertices take their value from their neighbours.
    for (const Vertex v : mesh_.vertices())
        if (!mesh_.is_boundary(v) && !vfeature_[v])
            vsizing_[v] = curv[v];
        else
            vsizing_[v] = -1.0f;

    // The first sweep replaces the -1 marks where a neighbour has a positive value; the second
    // reaches vertices whose neighbours were unset at first and smooths the others once more. A
    // vertex with no usable neighbour ends at 0, not NaN.
    for (int sweep = 0; sweep < 2; ++sweep)
        for (const Vertex v : mesh_.vertices()) {
            Scalar c = 0, ww = 0;
            for (const Halfedge h : mesh_.halfedges(v)) {
                const Scalar s = vsizing_[mesh_.to_vertex(h)];
                if (s > 0) {
                    const Scalar w = weight(h);
                    c += w * s;
                    ww += w;
                }
            }
            vsizing_[v] = c / (ww == 0 ? 1.0f : ww);
        }

    const double e = approx_error_;
    for (const Vertex v : mesh_.vertices()) {
        // The array changes from curvature to length here, with r the radius of curvature. An
        // error of 0.01 and a radius of 1 give sqrt(0.06 - 0.0003), about 0.244. Both branches
        // give about 1.73 times the error where r equals it, so the length does not jump.
        // Curvature 0 makes r infinite, and with a positive error the clamp then returns the
        // longest length.
        const Scalar r = 1.0f / vsizing_[v];
        Scalar h = r > approx_error_ ? Scalar(std::sqrt(6.0 * e * double(r) - 3.0 * e * e)) : Scalar(3.0 * e / 1.7320508075688772);
        if (h < min_edge_length_)
            h = min_edge_length_;
        else if (h > max_edge_length_)
            h = max_edge_length_;
        vsizing_[v] = h;
    }
}

void Remeshing::split_long_edges()
{
    edge_passes(mesh_, max_passes, [&](Edge e) {
        if (elocked_[e])
            return false;
        const Vertex v0 = mesh_.vertex(e, 0), v1 = mesh_.vertex(e, 1);
        const Scalar length = edge_length(e);
        if (!(double(length) > four_thirds * double(std::min(vsizing_[v0], vsizing_[v1]))))
            return false;

        const bool feature = efeature_[e];
        const Vertex m = mesh_.add_vertex((points_[v0] + points_[v1]) * 0.5f);
        // The split appends its new edges, so the present edge count is the index of the first of
        // them and must be read before the call.
        const Edge appended(static_cast<IndexType>(mesh_.edges_size()));
        mesh_.split(e, m);
        // m has faces only after the split. For an ordinary edge under projection, the position,
        // normal and sizing set here are replaced by the reference surface's; a feature midpoint
        // keeps them and so stays on its line.
        vnormal_[m] = vertex_normal(mesh_, m);
        vsizing_[m] = (vsizing_[v0] + vsizing_[v1]) * 0.5f;
        if (feature) {
            // The split's first new edge joins m and v1: the other half.
            efeature_[appended] = true;
            vfeature_[m] = true;
        } else {
            project_to_reference(m);
        }
        return true;
    });
}

void Remeshing::collapse_short_edges()
{
    edge_passes(mesh_, max_passes, [&](Edge e) {
        if (elocked_[e])
            return false;
        const Halfedge h10 = mesh_.halfedge(e, 0), h01 = mesh_.halfedge(e, 1);
        const Vertex v0 = mesh_.to_vertex(h10), v1 = mesh_.to_vertex(h01);
        if (!(0.8 * double(std::min(vsizing_[v0], vsizing_[v1])) > double(edge_length(e))))
            return false;

        // Both directions start as allowed, and the rules below only take one away or reject the
        // edge. collapse_v0v1 means that v0 disappears into v1.
        bool collapse_v0v1 = true, collapse_v1v0 = true;
        const bool b0 = mesh_.is_boundary(v0), b1 = mesh_.is_boundary(v1);
        if (b0 && b1) {
            // Collapsing an inner edge between two boundary vertices would pinch the surface
            // together at one point.
            if (!mesh_.is_boundary(e))
                return false;
        } else if (b0) {
            collapse_v0v1 = false;
        } else if (b1) {
            collapse_v1v0 = false;
        }

        if (locked_[v0] && locked_[v1])
            return false;
        if (locked_[v0])
            collapse_v0v1 = false;
        if (locked_[v1])
            collapse_v1v0 = false;

        const bool f0 = vfeature_[v0], f1 = vfeature_[v1];
        if (f0 && f1) {
            if (!efeature_[e])
                return false;
            // If one of the two adjacent triangles has another feature edge at v0, that edge would
            // be merged away along with v0, so v0 has to stay. The next test is the same for v1.
            if (efeature_[mesh_.edge(mesh_.prev_halfedge(h01))] || efeature_[mesh_.edge(mesh_.next_halfedge(h10))])
                collapse_v0v1 = false;
            if (efeature_[mesh_.edge(mesh_.prev_halfedge(h10))] || efeature_[mesh_.edge(mesh_.next_halfedge(h01))])
                collapse_v1v0 = false;
        } else if (f0) {
            collapse_v0v1 = false;
        } else if (f1) {
            collapse_v1v0 = false;
        }

        const bool ok = mesh_.is_collapse_ok(h01);
        collapse_v0v1 = collapse_v0v1 && ok;
        collapse_v1v0 = collapse_v1v0 && ok;
        if (collapse_v0v1 && collapse_v1v0) {
            // The vertex with fewer neighbours disappears, since the kept one takes over its
            // edges; at equal valence v1 goes.
            if (mesh_.valence(v0) < mesh_.valence(v1))
                collapse_v1v0 = false;
            else
                collapse_v0v1 = false;
        }

        // The kept vertex must not end up too far from the moved one's
        // neighbours; the other direction is not tried then.
        auto too_far = [&](Vertex moved, Vertex kept) {
            // This is the bound of split_long_edges, so a collapse does not create an edge that
            // the next split would cut again.
            for (const Vertex nb : mesh_.vertices(moved))
                if (double(norm(points_[kept] - points_[nb])) > four_thirds * double(std::min(vsizing_[nb], vsizing_[kept])))
                    return true;
            return false;
        };
        if (collapse_v1v0 && !too_far(v1, v0)) {
            mesh_.collapse(h10);
            return true;
        }
        if (!collapse_v1v0 && collapse_v0v1 && !too_far(v0, v1)) {
            mesh_.collapse(h01);
            return true;
        }
        return false;
    });
    // Drops what the collapses removed and renumbers the rest, so handles taken before this point
    // may name other elements. The phases that follow fetch their own.
    mesh_.garbage_collection();
}

void Remeshing::flip_edges()
{
    // Updated by hand at each flip, so the callback need not recount. It is removed at the end
    // because the next iteration adds it again under the same name.
    auto valence = mesh_.add_vertex_property<int>("valence", 0);
    for (const Vertex v : mesh_.vertices())
        valence[v] = int(mesh_.valence(v));

    edge_passes(mesh_, max_passes, [&](Edge e) {
        if (elocked_[e] || efeature_[e])
            return false;
        const Halfedge h0 = mesh_.halfedge(e, 0), h1 = mesh_.halfedge(e, 1);
        const Vertex v[4] = {mesh_.to_vertex(h0), mesh_.to_vertex(h1), mesh_.to_vertex(mesh_.next_halfedge(h0)),
                             mesh_.to_vertex(mesh_.next_halfedge(h1))};
        if (locked_[v[0]] || locked_[v[1]] || locked_[v[2]] || locked_[v[3]])
            return false;
        int d[4];
        for (int i = 0; i < 4; ++i)
            d[i] = valence[v[i]] - (mesh_.is_boundary(v[i]) ? 4 : 6);
        const int before = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
        // A flip takes one edge from v[0] and v[1] and gives one to v[2] and v[3]. The goal is 6
        // inside and 4 on the boundary: inner valences 7, 7, 5, 5 score 4 before and 0 after, so
        // the edge is flipped. Ties are refused, as the edge could otherwise flip back and forth.
        const int after = (d[0] - 1) * (d[0] - 1) + (d[1] - 1) * (d[1] - 1) + (d[2] + 1) * (d[2] + 1) + (d[3] + 1) * (d[3] + 1);
        if (!(after < before && mesh_.is_flip_ok(e)))
            return false;
        mesh_.flip(e);
        --valence[v[0]];
        --valence[v[1]];
        ++valence[v[2]];
        ++valence[v[3]];
        return true;
    });
    mesh_.remove_vertex_property(valence);
}

void Remeshing::tangential_smoothing()
{
    auto update = mesh_.add_vertex_property<Point>("v:update", Point(0, 0, 0));

    if (use_projection_)
        for (const Vertex v : mesh_.vertices())
            if (!is_fixed(v))
                project_to_reference(v);

    // Displacements are computed from unmoved positions and applied together, so the result does
    // not depend on vertex order. The normals are then refreshed, because the next step needs the
    // new tangent planes.
    for (int step = 0; step < smoothing_steps; ++step) {
        for (const Vertex v : mesh_.vertices()) {
            if (is_fixed(v))
                continue;
            if (vfeature_[v]) {
                update[v] = feature_displacement(v);
                continue;
            }
            Point x;
            try {
                x = minimize_squared_areas(v);
            } catch (const SolverException &) {
                // The centroid needs no matrix inverse, so it still gives a target where the
                // system is close to singular.
                x = weighted_centroid(v);
            }
            Point u = x - points_[v];
            const Normal n = vnormal_[v];
            // Without the normal part the vertex slides within its tangent plane, which evens out
            // the triangles while largely keeping the shape.
            u -= n * dot(u, n);
            update[v] = u;
        }
        for (const Vertex v : mesh_.vertices())
            if (!is_fixed(v))
                points_[v] += update[v];
        vertex_normals(mesh_);
    }

    if (use_projection_)
        for (const Vertex v : mesh_.vertices())
            if (!is_fixed(v))
                project_to_reference(v);

    mesh_.remove_vertex_property(update);
}

// Towards the weighted midpoints of the vertex's feature edges, along the
// feature line only.
Point Remeshing::feature_displacement(Vertex v) const
{
    // Relies on two feature edges at v; preprocessing locks vertices with another count. Longer
    // edges weigh more, so the vertex moves towards the middle. With v at 0, neighbours at -1 and
    // 3 and sizing 1, the weights are 1 and 3, the midpoints -0.5 and 1.5, and their mean (-0.5 +
    // 4.5) / 4 = 1, which leaves 2 on either side.
    const Point p = points_[v];
    Point g(0, 0, 0), d(0, 0, 0);
    Scalar ww = 0;
    bool first = true;
    for (const Halfedge h : mesh_.halfedges(v)) {
        if (!efeature_[mesh_.edge(h)])
            continue;
        const Vertex to = mesh_.to_vertex(h);
        const Point q = points_[to];
        const Scalar w = Scalar(double(norm(p - q)) / (double(vsizing_[v] + vsizing_[to]) * 0.5));
        ww += w;
        g += w * (p + q) * 0.5f;
        const Point t = normalize(q - p);
        if (first) {
            d += t;
            first = false;
        } else {
            // The two unit vectors point roughly opposite ways, so their difference, not their
            // sum, gives the direction of the line at v.
            d -= t;
        }
    }
    d = normalize(d);
    return d * dot(d, g / ww - p);
}

// The point that minimises the summed squared areas of the vertex's
// triangles, solved through the adjugate.
Point Remeshing::minimize_squared_areas(Vertex v) const
{
    // For the edge k facing v, starting at a, (x - a)^T M (x - a) equals |k x (x - a)|^2 / l: four
    // times the squared area over the edge length. Setting the gradient of the sum to zero gives A
    // x = b, with b the sum of the M a. Boundary vertices are not passed in, so a triangle lies
    // beside each halfedge.
    double A[3][3] = {}, b[3] = {};
    for (const Halfedge h : mesh_.halfedges(v)) {
        const Point3d a(points_[mesh_.to_vertex(h)]);
        const Point3d k = Point3d(points_[mesh_.to_vertex(mesh_.next_halfedge(h))]) - a;
        const double l = norm(k);
        const double kk = dot(k, k);
        double M[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                M[r][c] = ((r == c ? kk : 0.0) - k[r] * k[c]) / l;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                A[r][c] += M[r][c];
                b[r] += M[r][c] * a[c];
            }
        }
    }
    const double c00 = A[1][1] * A[2][2] - A[1][2] * A[2][1];
    const double c01 = A[1][2] * A[2][0] - A[1][0] * A[2][2];
    const double c02 = A[1][0] * A[2][1] - A[1][1] * A[2][0];
    const double det = A[0][0] * c00 + A[0][1] * c01 + A[0][2] * c02;
    // A zero-length edge divides by zero above and arrives as NaN. The bound is absolute, while
    // det grows with the cube of the edge length: a flat regular hexagon of edge l gives 54 l^3,
    // so at l = 0.0001 the centroid is used instead.
    if (std::fabs(det) < 1e-10 || std::isnan(det))
        throw SolverException("minimize_squared_areas: Matrix not invertible.");
    const double adj[3][3] = {{c00, A[0][2] * A[2][1] - A[0][1] * A[2][2], A[0][1] * A[1][2] - A[0][2] * A[1][1]},
                              {c01, A[0][0] * A[2][2] - A[0][2] * A[2][0], A[0][2] * A[1][0] - A[0][0] * A[1][2]},
                              {c02, A[0][1] * A[2][0] - A[0][0] * A[2][1], A[0][0] * A[1][1] - A[0][1] * A[1][0]}};
    Point x;
    for (int r = 0; r < 3; ++r)
        x[r] = Scalar((adj[r][0] * b[0] + adj[r][1] * b[1] + adj[r][2] * b[2]) / det);
    return x;
}

Point Remeshing::weighted_centroid(Vertex v) const
{
    const Point p = points_[v];
    Point sum(0, 0, 0);
    double weights = 0;
    for (const Halfedge h : mesh_.halfedges(v)) {
        const Vertex t1 = mesh_.to_vertex(h), t2 = mesh_.to_vertex(mesh_.next_halfedge(h));
        const Point q1 = points_[t1], q2 = points_[t2];
        // Twice the triangle's area, with 1 standing in for 0 so that a ring of degenerate
        // triangles does not end in a division by zero. Dividing by the squared mean sizing makes
        // a triangle that is large for its wanted size pull harder.
        Scalar a = norm(cross(q1 - p, q2 - p));
        if (a == 0)
            a = 1;
        const double m = (double(vsizing_[t1]) + double(vsizing_[v]) + double(vsizing_[t2])) / 3.0;
        const double w = double(a) / (m * m);
        sum += Scalar(w) * (q1 + p + q2) * 0.33333334f;
        weights += w;
    }
    return sum / Scalar(weights);
}

// Flips the long edge facing a very wide angle. The smaller cosine is the wider angle, so that
// side's vertex is the apex to test: 175 degrees, cosine -0.996, passes the limit and 160 degrees,
// cosine -0.94, does not. There is one pass, in which later edges see earlier flips.
void Remeshing::remove_caps()
{
    for (const Edge e : mesh_.edges()) {
        if (elocked_[e] || !mesh_.is_flip_ok(e))
            continue;
        const Halfedge h0 = mesh_.halfedge(e, 0), h1 = mesh_.halfedge(e, 1);
        const Point pa = points_[mesh_.to_vertex(h0)], pb = points_[mesh_.to_vertex(h1)];
        const Vertex vc = mesh_.to_vertex(mesh_.next_halfedge(h0)), vd = mesh_.to_vertex(mesh_.next_halfedge(h1));
        const Point pc = points_[vc], pd = points_[vd];
        const Scalar cos_c = dot(normalize(pa - pc), normalize(pb - pc));
        const Scalar cos_d = dot(normalize(pa - pd), normalize(pb - pd));
        const Vertex apex = cos_d > cos_c ? vc : vd;
        const Scalar cosine = cos_d > cos_c ? cos_c : cos_d;
        if (!(cosine < cap_cosine))
            continue;
        if (efeature_[e]) {
            // On a feature edge the apex first moves to the midpoint, so that the two sides
            // through it lie on the line once e is turned away. An apex that is itself a feature
            // may not be moved, and such a cap stays.
            if (vfeature_[apex])
                continue;
            points_[apex] = (pa + pb) * 0.5f;
        }
        mesh_.flip(e);
    }
}

void Remeshing::postprocessing() { remove_working_properties(); }

void Remeshing::project_to_reference(Vertex v)
{
    if (!use_projection_)
        return;
    const auto nn = kd_tree_->nearest(points_[v]);
    // Without a hit the vertex keeps its position, normal and sizing.
    if (!nn.face.is_valid())
        return;
    points_[v] = nn.nearest;
    const Halfedge h = refmesh_->halfedge(nn.face);
    const Vertex c0 = refmesh_->to_vertex(h);
    const Vertex c1 = refmesh_->to_vertex(refmesh_->next_halfedge(h));
    const Vertex c2 = refmesh_->to_vertex(refmesh_->next_halfedge(refmesh_->next_halfedge(h)));
    // The weights come in the order c0, c1, c2, and both blends below must use that order. Halfway
    // along an edge with sizings 1 and 3 the weights 0.5, 0.5, 0 give 2. Blended normals are
    // shorter than 1 where the corners differ, hence the normalize.
    const Point b = barycentric_coordinates(nn.nearest, refpoints_[c0], refpoints_[c1], refpoints_[c2]);
    vnormal_[v] = normalize(refnormals_[c0] * b[0] + refnormals_[c1] * b[1] + refnormals_[c2] * b[2]);
    vsizing_[v] = refsizing_[c0] * b[0] + refsizing_[c1] * b[1] + refsizing_[c2] * b[2];
}

// The phase order within an iteration is fixed; only the uniform variant
// can be cancelled, at the start of each iteration.
void run(SurfaceMesh &mesh, Remeshing &r, std::uint32_t iterations, bool cancellable)
{
    r.preprocessing();
    for (std::uint32_t i = 0; i < iterations; ++i) {
        if (cancellable)
            poll_cancel(mesh);
        r.split_long_edges();
        // Replaces the normals stored during the splits, which were taken while edges around them
        // could still be split.
        vertex_normals(mesh);
        r.collapse_short_edges();
        r.flip_edges();
        r.tangential_smoothing();
    }
    r.remove_caps();
    r.postprocessing();
}

} // namespace

void uniform_remeshing(SurfaceMesh &mesh, Scalar edge_length, std::uint32_t iterations, bool use_projection)
{
    // No edge is ever within a length of 0 or less: every pass would split
    // every edge.
    if (edge_length <= 0)
        throw InvalidInputException("uniform_remeshing: Target edge length must be positive.");
    // Constructed after the length check, so a refused length leaves even the normals alone. With
    // 0 iterations preprocessing and the removal of caps still run.
    Remeshing r(mesh, "uniform_remeshing");
    r.uniform(edge_length, use_projection);
    run(mesh, r, iterations, true);
}

void adaptive_remeshing(SurfaceMesh &mesh, Scalar shortest_edge_length, Scalar longest_edge_length, Scalar approximation_error,
                        std::uint32_t iterations, bool use_projection)
{
    Remeshing r(mesh, "adaptive_remeshing");
    // The clamp in adaptive_sizing expects the shortest length not to exceed the longest, and its
    // formula expects a positive error.
    r.adaptive(shortest_edge_length, longest_edge_length, approximation_error, use_projection);
    run(mesh, r, iterations, false);
}

} // namespace pmp
