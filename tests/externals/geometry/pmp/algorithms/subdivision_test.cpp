/*
 * Refines small meshes with the Catmull-Clark, Loop and quad-tri schemes and checks the results
 * against stencils worked out here by hand. The schemes work in place, so a test copies the mesh
 * first and computes the expected positions from that copy. The comparisons rest on a fixed
 * numbering: old vertices keep their index, the point of edge e follows at V + e, and face points
 * come last. Later tests turn to texture coordinates, refused input and cancellation, where the
 * list of property names shows which working arrays were left behind.
 */
#include "externals/geometry/pmp/algorithms/subdivision.h"

#include "../mesh_fixtures.h"
#include "algorithm_fixtures.h"
#include "externals/geometry/pmp/algorithms/differential_geometry.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace mesh_fixtures;
using algorithm_fixtures::all_property_names;
using algorithm_fixtures::grid;
using algorithm_fixtures::grid_uv;
using algorithm_fixtures::icosahedron;
using algorithm_fixtures::textured_quad;
using algorithm_fixtures::uv_sphere;
using pmp::Edge;
using pmp::IndexType;
using pmp::TexCoord;

// Absolute, not relative. Float spacing just above 1 is about 1.2e-7, so coordinates of unit size
// have room for some eight rounding steps.
constexpr float eps = 1e-6f;

void expect_near(const Point &p, const Point &expected, const std::string &what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], expected[i], eps) << what << " component " << i;
}

Point sum_of(const std::vector<Point> &points)
{
    Point s(0, 0, 0);
    for (const auto &p : points)
        s += p;
    return s;
}

// Has to be called on the copy taken before refinement: afterwards the neighbours of an old vertex
// are the new edge points. Callers use only the sum and the count, so the circulation order
// doesn't matter.
std::vector<Point> neighbour_positions(const SurfaceMesh &m, Vertex v)
{
    std::vector<Point> p;
    for (const Vertex w : m.vertices(v))
        p.push_back(m.position(w));
    return p;
}

// Where each vertex of the refined mesh sits before smoothing: old vertices
// where they were, one midpoint per old edge, then the face points.
std::vector<Point> unsmoothed_locations(const SurfaceMesh &old, bool with_face_points)
{
    std::vector<Point> l;
    for (const Vertex v : old.vertices())
        l.push_back(old.position(v));
    // The slot in this list must equal the vertex index in the refined mesh. That holds while the
    // old mesh has no deleted elements, because iteration would skip them and shift the later
    // slots.
    for (const Edge e : old.edges())
        l.push_back((old.position(old.vertex(e, 0)) + old.position(old.vertex(e, 1))) * 0.5f);
    // Loop, and quad-tri on triangles, insert no vertex inside a face, so their lists end after
    // the edge midpoints.
    if (with_face_points)
        for (const Face f : old.faces()) {
            // The centroid of the face with its sides split.
            Point s(0, 0, 0);
            // Counts corners and side midpoints together. For the unit quad the four corners add
            // up to (2, 2, 0) and so do the four midpoints, giving (4, 4, 0) / 8 = (0.5, 0.5, 0).
            int n = 0;
            for (const Halfedge h : old.halfedges(f)) {
                s += old.position(old.to_vertex(h));
                s += (old.position(old.to_vertex(h)) + old.position(old.from_vertex(h))) * 0.5f;
                n += 2;
            }
            l.push_back(s / float(n));
        }
    return l;
}

// Every corner of the refined grid carries its chart's coordinate of where
// its vertex sat before smoothing.
void expect_grid_texcoords(const SurfaceMesh &m, const std::vector<Point> &location, int seam)
{
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    // A fatal assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(tex);
    for (const Face f : m.faces()) {
        // The chart is chosen per face, since a vertex on the seam belongs to both charts and
        // can't decide by itself. With the seam at 5, corners at x = 5, 5, 5.5 and 5.5 average
        // 5.25 and count as right, while 4.5, 4.5, 5 and 5 average 4.75 and count as left.
        Point c(0, 0, 0);
        int k = 0;
        for (const Vertex w : m.vertices(f)) {
            c += location[w.idx()];
            ++k;
        }
        const bool right = c[0] / float(k) > float(seam);
        // A halfedge holds the coordinate of the corner it points to, so two faces meeting at one
        // vertex can carry different values there.
        for (const Halfedge h : m.halfedges(f)) {
            const TexCoord expected = grid_uv(location[m.to_vertex(h).idx()], right);
            EXPECT_NEAR(tex[h][0], expected[0], eps) << "face " << f.idx() << " halfedge " << h.idx();
            EXPECT_NEAR(tex[h][1], expected[1], eps) << "face " << f.idx() << " halfedge " << h.idx();
        }
    }
}

TEST(CatmullClark, SingleQuadIsAllBoundary)
{
    SurfaceMesh m = unit_quad();
    const SurfaceMesh old = m;
    pmp::catmull_clark_subdivision(m);
    expect_consistent(m);
    EXPECT_EQ(m.n_vertices(), 9u);
    EXPECT_EQ(m.n_faces(), 4u);
    EXPECT_TRUE(m.is_quad_mesh());
    for (int i = 0; i < 4; ++i) {
        // The two neighbours along the boundary, cyclically: corner 0 uses vertices 1 and 3. It
        // sits at the origin, so it moves to ((1,0,0) + (0,1,0)) / 8 = (0.125, 0.125, 0).
        const Point a = old.position(Vertex((i + 1) % 4)), b = old.position(Vertex((i + 3) % 4));
        expect_near(m.position(Vertex(i)), (old.position(Vertex(i)) * 6.0f + a + b) * 0.125f, "corner " + std::to_string(i));
    }
    // Boundary edge points are plain midpoints and the face point is the centroid, so none of the
    // five new vertices differs from its unsmoothed place.
    const auto location = unsmoothed_locations(old, true);
    for (int i = 4; i < 9; ++i)
        expect_near(m.position(Vertex(i)), location[i], "new vertex " + std::to_string(i));
    // Equal name lists show that the scheme removed its working properties again.
    EXPECT_EQ(all_property_names(m), all_property_names(old));
}

// On a closed mesh no boundary rule applies. The counts are 8 + 12 + 6 = 26 vertices, 2 * 12
// halves plus 6 * 4 spokes = 48 edges, and 6 * 4 = 24 faces.
TEST(CatmullClark, CubeCornersAndCounts)
{
    SurfaceMesh m = cube_quads();
    const SurfaceMesh old = m;
    pmp::catmull_clark_subdivision(m);
    expect_consistent(m);
    EXPECT_EQ(m.n_vertices(), 26u);
    EXPECT_EQ(m.n_edges(), 48u);
    EXPECT_EQ(m.n_faces(), 24u);
    EXPECT_TRUE(m.is_quad_mesh());
    for (const Vertex v : old.vertices()) {
        std::vector<Point> fpoints;
        for (const Face f : old.faces(v))
            fpoints.push_back(pmp::centroid(old, f));
        // The interior rule for valence 3: the weights 1/3, 3 * 1/9 and 3 * 1/9 add up to 1. For
        // corner 0 both sums are (1, 1, 1), so it lands at 2/9 on each axis.
        const Point expected = old.position(v) / 3.0f + (sum_of(neighbour_positions(old, v)) + sum_of(fpoints)) / 9.0f;
        expect_near(m.position(v), expected, "corner " + std::to_string(v.idx()));
    }
    for (const Edge e : old.edges()) {
        // The mean of the two ends and the two adjacent face points. Both halfedges have a face
        // here because the cube is closed.
        const Point ep = (old.position(old.vertex(e, 0)) + old.position(old.vertex(e, 1)) +
                          pmp::centroid(old, old.face(old.halfedge(e, 0))) + pmp::centroid(old, old.face(old.halfedge(e, 1)))) *
                         0.25f;
        expect_near(m.position(Vertex(8 + e.idx())), ep, "edge point " + std::to_string(e.idx()));
    }
    // Face points start at 20, after 8 corners and 12 edge points.
    for (const Face f : old.faces())
        expect_near(m.position(Vertex(20 + f.idx())), pmp::centroid(old, f), "face point " + std::to_string(f.idx()));
    EXPECT_EQ(all_property_names(m), all_property_names(old));
}

// A face with n sides becomes n quads around its face point. Here that is vertex 6, after three
// corners and three edge points.
TEST(CatmullClark, TriangleGivesThreeQuadsAroundCentroid)
{
    SurfaceMesh m = one_triangle();
    const SurfaceMesh old = m;
    pmp::catmull_clark_subdivision(m);
    expect_consistent(m);
    EXPECT_EQ(m.n_faces(), 3u);
    EXPECT_TRUE(m.is_quad_mesh());
    expect_near(m.position(Vertex(6)), pmp::centroid(old, Face(0)), "face point");
    EXPECT_EQ(m.valence(Vertex(6)), 3u);
}

TEST(LoopSubdivision, RefusesNonTriangleMeshUnchanged)
{
    SurfaceMesh m = cube_quads();
    const auto names = all_property_names(m);
    try {
        pmp::loop_subdivision(m);
        FAIL() << "no exception";
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "loop_subdivision: Not a triangle mesh.");
    }
    EXPECT_EQ(m.n_vertices(), 8u);
    EXPECT_EQ(m.n_faces(), 6u);
    // Unchanged names show that the refusal comes before any working property is left on the mesh.
    EXPECT_EQ(all_property_names(m), names);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m.position(Vertex(i)), cube_corners()[i]);
}

// The three meshes cover valences 5, 3 and 4. For the icosahedron (12, 30, 20) the formulas give
// 42 vertices, 120 edges and 80 faces, and 42 - 120 + 80 = 2 as for any closed sphere.
TEST(LoopSubdivision, ClosedMeshStencilsAndCounts)
{
    for (const auto &make : std::vector<std::function<SurfaceMesh()>>{icosahedron, tetrahedron, octahedron}) {
        SurfaceMesh m = make();
        const SurfaceMesh old = m;
        const size_t V = old.n_vertices(), E = old.n_edges(), F = old.n_faces();
        pmp::loop_subdivision(m);
        expect_consistent(m);
        EXPECT_EQ(m.n_vertices(), V + E);
        EXPECT_EQ(m.n_edges(), 2 * E + 3 * F);
        EXPECT_EQ(m.n_faces(), 4 * F);
        EXPECT_TRUE(m.is_triangle_mesh());
        for (const Vertex v : old.vertices()) {
            const auto nb = neighbour_positions(old, v);
            const double n = double(nb.size());
            // The neighbour weight depends on the valence. For n = 4 the cosine is 0, so a = 0.375
            // and alpha = 0.625 - 0.140625 = 0.484375; the octahedron's vertex (1, 0, 0), whose
            // neighbours cancel out, moves to x = 0.515625.
            const double a = 0.375 + 0.25 * std::cos(2 * M_PI / n);
            const float alpha = float(0.625 - a * a);
            const Point expected = sum_of(nb) / float(n) * alpha + old.position(v) * (1 - alpha);
            expect_near(m.position(v), expected, "vertex " + std::to_string(v.idx()));
        }
        for (const Edge e : old.edges()) {
            // Stepping to the next halfedge on either side reaches the corner opposite the edge.
            // The ends weigh 3/8 each and the opposite corners 1/8 each.
            const Halfedge h0 = old.halfedge(e, 0), h1 = old.halfedge(e, 1);
            const Point expected = (old.position(old.to_vertex(h0)) + old.position(old.to_vertex(h1))) * 0.375f +
                                   (old.position(old.to_vertex(old.next_halfedge(h0))) +
                                    old.position(old.to_vertex(old.next_halfedge(h1)))) *
                                       0.125f;
            expect_near(m.position(Vertex(IndexType(V + e.idx()))), expected, "edge point " + std::to_string(e.idx()));
        }
        EXPECT_EQ(all_property_names(m), all_property_names(old));
    }
}



TEST(LoopSubdivision, ValenceSixGetsThreeEighths)
{
    // The centre of a closed fan of six is interior with valence 6.
    SurfaceMesh m = fan(6, true);
    // Lifted off the rim plane on purpose. The rim positions cancel out, so a centre left at the
    // origin would stay there under any weights; lifted, it must come down to z = 0.625.
    m.position(Vertex(0)) = Point(0, 0, 1);
    const SurfaceMesh old = m;
    pmp::loop_subdivision(m);
    const Point expected = sum_of(neighbour_positions(old, Vertex(0))) / 6.0f * 0.375f + old.position(Vertex(0)) * 0.625f;
    expect_near(m.position(Vertex(0)), expected, "centre");
}

TEST(LoopSubdivision, FeatureLinesStaySharpAndPropagate)
{
    SurfaceMesh m = icosahedron();
    auto vf = m.add_vertex_property<bool>("v:feature", false);
    auto ef = m.add_edge_property<bool>("e:feature", false);
    // A feature path 11 - 0 - 5 and a lone feature edge at 3.
    const Edge a = m.find_edge(Vertex(11), Vertex(0)), b = m.find_edge(Vertex(0), Vertex(5)), c = m.find_edge(Vertex(3), Vertex(9));
    ef[a] = ef[b] = ef[c] = true;
    // Only 0 and 3 are marked as feature vertices; the far ends 11, 5 and 9 are not. Vertex 0 has
    // two feature edges and vertex 3 has one, which selects different rules.
    vf[Vertex(0)] = vf[Vertex(3)] = true;
    const SurfaceMesh old = m;
    const size_t V = old.n_vertices();
    pmp::loop_subdivision(m);
    expect_near(m.position(Vertex(0)), (old.position(Vertex(0)) * 6.0f + old.position(Vertex(11)) + old.position(Vertex(5))) * 0.125f,
                "two feature edges");
    EXPECT_EQ(m.position(Vertex(3)), old.position(Vertex(3))) << "one feature edge keeps its place";
    for (const Edge e : {a, b, c}) {
        const Vertex mid(IndexType(V + e.idx()));
        // The handles taken before the call are read after it, so they must still reach the
        // enlarged arrays of the refined mesh.
        EXPECT_TRUE(vf[mid]) << e.idx();
        expect_near(m.position(mid), (old.position(old.vertex(e, 0)) + old.position(old.vertex(e, 1))) * 0.5f, "feature midpoint");
        EXPECT_TRUE(ef[m.find_edge(mid, old.vertex(e, 0))]) << e.idx();
        EXPECT_TRUE(ef[m.find_edge(mid, old.vertex(e, 1))]) << e.idx();
    }
    int features = 0;
    for (const Edge e : m.edges())
        features += ef[e];
    // Three feature edges split into two halves each. The new edges inside the faces must not
    // inherit the mark.
    EXPECT_EQ(features, 6);
}

TEST(CatmullClark, FeatureVertexWithTwoFeatureEdges)
{
    SurfaceMesh m = cube_quads();
    auto vf = m.add_vertex_property<bool>("v:feature", false);
    auto ef = m.add_edge_property<bool>("e:feature", false);
    ef[m.find_edge(Vertex(0), Vertex(1))] = ef[m.find_edge(Vertex(0), Vertex(2))] = true;
    vf[Vertex(0)] = true;
    const SurfaceMesh old = m;
    pmp::catmull_clark_subdivision(m);
    expect_near(m.position(Vertex(0)), (cube_corners()[0] * 6.0f + cube_corners()[1] + cube_corners()[2]) * 0.125f, "corner");
    const Edge e = old.find_edge(Vertex(0), Vertex(1));
    // The ordinary edge rule would also average in the two face points and give (0.5, 0.125,
    // 0.125); the feature rule keeps (0.5, 0, 0).
    expect_near(m.position(Vertex(IndexType(8 + e.idx()))), (cube_corners()[0] + cube_corners()[1]) * 0.5f, "feature edge point");
    EXPECT_TRUE(vf[Vertex(IndexType(8 + e.idx()))]);
}

TEST(QuadTri, TriangleBesideQuad)
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5f, 1}});
    m.add_quad(v[0], v[1], v[2], v[3]);
    m.add_triangle(v[1], v[4], v[2]);
    // Looked up before refining, since splitting leaves no direct edge between these two vertices.
    // Its index then gives the number of the midpoint.
    const Edge shared = m.find_edge(v[1], v[2]);
    pmp::quad_tri_subdivision(m);
    expect_consistent(m);
    // Five old vertices, six edge midpoints (the shared edge counts once) and one centre, for the
    // quad only.
    EXPECT_EQ(m.n_vertices(), 5u + 6u + 1u);
    EXPECT_EQ(m.n_faces(), 8u);
    int quads = 0, triangles = 0;
    for (const Face f : m.faces())
        (m.valence(f) == 4 ? quads : triangles) += 1;
    EXPECT_EQ(quads, 4);
    EXPECT_EQ(triangles, 4);
    // Mixed rule at the shared midpoint (1, 0.5, 0): nf = 5, nq = 2, s = 1/4;
    // its neighbours (1,0,0), (1,1,0), the quad's centre, the triangle's two
    // other midpoints; the quads' far corners are the quad's side midpoints.
    const Vertex mid(IndexType(5 + shared.idx()));
    EXPECT_FALSE(m.is_boundary(mid));
    const Point nb = Point(1, 0, 0) + Point(1, 1, 0) + Point(0.5f, 0.5f, 0) + Point(1.5f, 0.25f, 0.5f) + Point(1.5f, 0.75f, 0.5f);
    // The weights add up to 1/4 + 5/8 + 2/16 = 1 and the result is (1, 0.5, 0.125): the midpoint
    // is pulled towards the raised triangle.
    const Point expected = Point(1, 0.5f, 0) * 0.25f + nb * 0.125f + (Point(0.5f, 0, 0) + Point(0.5f, 1, 0)) * 0.0625f;
    expect_near(m.position(mid), expected, "shared midpoint");
    // Boundary corner (0,0,0): p/2 plus a quarter of each boundary neighbour.
    expect_near(m.position(v[0]), Point(0.5f, 0, 0) * 0.25f + Point(0, 0.5f, 0) * 0.25f, "boundary corner");
}

TEST(QuadTri, ClosedTriangleAndQuadRules)
{
    // All triangles: the refined icosahedron's old vertices (valence 5).
    SurfaceMesh t = icosahedron();
    pmp::quad_tri_subdivision(t);
    EXPECT_TRUE(t.is_triangle_mesh());
    EXPECT_EQ(t.n_faces(), 80u);
    // All quads: the cube's corners after refinement have valence 3.
    SurfaceMesh q = cube_quads();
    const SurfaceMesh old = q;
    pmp::quad_tri_subdivision(q);
    EXPECT_TRUE(q.is_quad_mesh());
    EXPECT_EQ(q.n_vertices(), 26u);
    // Corner 0 after the split: neighbours are three edge midpoints, the
    // far corners the three face centres; weights 0, 2/9 and 1/9.
    std::vector<Point> mids, centres;
    for (const Vertex w : old.vertices(Vertex(0)))
        mids.push_back((old.position(w) + old.position(Vertex(0))) * 0.5f);
    for (const Face f : old.faces(Vertex(0)))
        centres.push_back(pmp::centroid(old, f));
    // Both sums are easy to follow: (0.5, 0.5, 0.5) * 2/9 + (1, 1, 1) * 1/9 gives 2/9 on each
    // axis, the same place as the Catmull-Clark corner.
    expect_near(q.position(Vertex(0)), sum_of(mids) * (2.0f / 9) + sum_of(centres) * (1.0f / 9), "cube corner");
}

TEST(Subdivision, TextureCoordinatesFollowEveryScheme)
{
    struct Case {
        const char *name;
        void (*run)(SurfaceMesh &);
        bool triangles;
        // Must match what the scheme inserts, because the expected locations are looked up by
        // vertex index.
        bool face_points;
    };
    const Case cases[] = {{"catmull-clark", pmp::catmull_clark_subdivision, false, true},
                          {"loop", pmp::loop_subdivision, true, false},
                          {"quad-tri on quads", pmp::quad_tri_subdivision, false, true},
                          {"quad-tri on triangles", pmp::quad_tri_subdivision, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceMesh m = grid(10, c.triangles, true);
        const SurfaceMesh old = m;
        c.run(m);
        expect_consistent(m);
        expect_grid_texcoords(m, unsmoothed_locations(old, c.face_points), 5);
        EXPECT_EQ(all_property_names(m), all_property_names(old));
    }
    SurfaceMesh q = textured_quad();
    pmp::catmull_clark_subdivision(q);
    auto tex = q.get_halfedge_property<TexCoord>("h:tex");
    // The face point is vertex 8, after four corners and four edge points. Its coordinate has to
    // be the mean over the old face.
    for (const Halfedge h : q.halfedges(Face(0)))
        if (q.to_vertex(h) == Vertex(8)) {
            EXPECT_EQ(tex[h], TexCoord(0.5f, 0.5f));
        }
}

TEST(Subdivision, TakenWorkingNameIsRefusedBeforeAnyChange)
{
    SurfaceMesh m = cube_quads();
    // Occupies the name of a later working property. That the vertex property is absent afterwards
    // shows that the scheme left nothing behind when it refused.
    m.add_edge_property<Point>("catmull:epoint");
    try {
        pmp::catmull_clark_subdivision(m);
        FAIL() << "no exception";
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "catmull_clark_subdivision: Property catmull:epoint already exists.");
    }
    EXPECT_EQ(m.n_vertices(), 8u);
    EXPECT_FALSE(m.has_vertex_property("catmull:vpoint"));
}

TEST(Subdivision, CancelledBeforeTheCallKeepsWorkingProperties)
{
    struct Case {
        const char *name;
        void (*run)(SurfaceMesh &);
        bool triangles;
        std::vector<std::string> left;
    };
    const Case cases[] = {{"catmull-clark", pmp::catmull_clark_subdivision, false, {"catmull:vpoint", "catmull:epoint", "catmull:fpoint", "catmull:fuvs", "catmull:nuvs"}},
                          {"loop", pmp::loop_subdivision, true, {"loop:vpoint", "loop:epoint"}},
                          {"quad-tri", pmp::quad_tri_subdivision, false, {"quad_tri:new_uvs"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceMesh m = grid(3, c.triangles, true);
        const auto before = all_property_names(m);
        // Set before the call, so the first poll of the flag has to stop the scheme. The working
        // properties already exist by then and stay on the mesh, which the lists above spell out.
        m.cancel_requested = true;
        EXPECT_THROW(c.run(m), pmp::MeshOperationInterrupted);
        auto expected = before;
        expected.insert(expected.end(), c.left.begin(), c.left.end());
        auto names = all_property_names(m);
        // Sorted on both sides, so the order in which properties were created doesn't count.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(m.n_vertices(), 16u) << "nothing split";
    }
    SurfaceMesh q = cube_quads();
    q.cancel_requested = true;
    // Both reasons to stop apply here, so the exception type reveals which is tested first.
    EXPECT_THROW(pmp::loop_subdivision(q), pmp::InvalidInputException) << "the triangle test comes first";
}

TEST(Subdivision, CancelledFromAnotherThread)
{
    struct Case {
        void (*run)(SurfaceMesh &);
        std::string prefix;
    };
    for (const auto &c : {Case{pmp::catmull_clark_subdivision, "catmull:"}, Case{pmp::loop_subdivision, "loop:"},
                          Case{pmp::quad_tri_subdivision, "quad_tri:"}}) {
        SCOPED_TRACE(c.prefix);
        SurfaceMesh m = uv_sphere();
        // One extra Loop step makes four times as many faces, which gives the cancelling thread
        // more time to hit the scheme while it runs.
        pmp::loop_subdivision(m);
        const auto before = all_property_names(m);
        std::thread canceller([&] {
            // The delay makes an interruption possible, not certain. The checks below therefore
            // accept either outcome.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            m.cancel_requested = true;
        });
        bool interrupted = false;
        try {
            c.run(m);
        } catch (const pmp::MeshOperationInterrupted &) {
            interrupted = true;
        }
        // The thread captures the mesh by reference, so it must end before the mesh is inspected
        // or goes out of scope.
        canceller.join();
        // Completed: nothing left behind; interrupted: only the scheme's own
        // working properties beside the caller's.
        auto names = all_property_names(m);
        if (!interrupted) {
            EXPECT_EQ(names, before);
        }
        for (const auto &name : names)
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                EXPECT_TRUE(interrupted) << name;
                // A result of 0 from rfind with start 0 means that the name begins with the
                // prefix.
                EXPECT_EQ(name.rfind(c.prefix, 0), 0u) << name;
            }
        // Even an interrupted scheme has to leave valid connectivity, whatever stage it had
        // reached.
        expect_consistent(m);
    }
}

} // namespace
