/*
 * Checks how polygon meshes become flat triangle lists with normals, coordinates, colours and
 * index lists. A test fills a RenderingTriangulationDesc, passes it with a mesh and a result to a
 * jgeom function, and compares the result's arrays, in which entry k describes output vertex k.
 * Output follows face order, and the index lists refer back into it. Working properties live on
 * the mesh during a call, so several tests compare property names before and after, including
 * after an exception. The result may be reused between calls, and stale content must then be
 * replaced.
 */
#include "externals/geometry/mesh/triangulate.h"

#include "externals/geometry/pmp/algorithms/normals.h"
#include "tests/externals/geometry/mesh/mesh_function_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mesh_function_fixtures;
using jc::Vec2;
using jc::Vec3;
using jgeom::Mesh;
using jgeom::RenderingTriangulationDesc;
using jgeom::RenderingTriangulationResult;
using Range = std::pair<std::uint64_t, std::uint64_t>;

// Two triangles sharing the edge 1-2: (0,1,2) and (1,3,2).
Mesh twoTriangles()
{
    Mesh mesh;
    SurfaceMesh &m = mesh.pmpMesh();
    const auto v = addPoints(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    // Passes the shared edge as 2→1, against 1→2 in the first triangle, which keeps both faces
    // wound the same way.
    m.add_triangle(v[1], v[3], v[2]);
    return mesh;
}

// Which corners (by position in the input list) the output vertices are.
std::vector<int> cornersOf(const RenderingTriangulationResult &r, const std::vector<Point> &corners)
{
    // Matches by exact position, so the corners must be distinct: with duplicates the later index
    // would win. A position that matches none gives -1, which no expected list contains.
    std::vector<int> out;
    for (const Vec3 &p : r.positions) {
        int found = -1;
        for (size_t i = 0; i < corners.size(); ++i)
            if (p == corners[i])
                found = int(i);
        out.push_back(found);
    }
    return out;
}

TEST(TriangulateForRendering, cuts_polygons_by_least_squared_area)
{
    const struct {
        const char *name;
        std::vector<Point> corners;
        std::vector<int> expected;
    } cases[] = {
        // Both diagonals weigh the same: the 1-3 one is taken.
        {"square-ish quad", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {0, 1, 3, 1, 2, 3}},
        // The 0-2 diagonal weighs less.
        {"kite", {{0, 0, 0}, {1, -0.2f, 0}, {3, 0, 0}, {1, 0.2f, 0}}, {0, 1, 2, 0, 2, 3}},
        // Fans from 0, 1, 2 and 4 all weigh 36: the lowest apex wins each cell,
        // and the (k, j) side comes out before the (i, k) side.
        {"house", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}, {0, 2, 0}}, {0, 1, 4, 1, 2, 4, 2, 3, 4}},
    };
    // The weight of a triangle is its squared cross product, four times the squared area. For the
    // kite, the 0-2 diagonal gives 0.6² + 0.6² = 0.72 and the 1-3 diagonal 0.4² + 0.8² = 0.8, so
    // 0-2 wins. In the first quad both give 2² + 2² = 8. The house fanned from 4 gives 16 + 16 + 4
    // = 36.
    for (const auto &c : cases) {
        Mesh mesh = polygon(c.corners);
        RenderingTriangulationResult r;
        jgeom::triangulateForRendering(mesh, RenderingTriangulationDesc{}, r);
        EXPECT_EQ(cornersOf(r, c.corners), c.expected) << c.name;
        std::vector<Vec3> points;
        // The single-face function must choose the same triangles in the same order as the
        // whole-mesh one.
        jgeom::triangulateFace(mesh, Face(0), points);
        EXPECT_EQ(points, r.positions) << c.name;
    }
}

TEST(TriangulateForRendering, cuts_a_polygon_without_weights_as_a_fan)
{
    // However the pentagon is cut, some triangle uses corner 2, so the total weight is NaN for
    // every choice. Comparisons with NaN are false, no least one is found, and the fan from corner
    // 0 remains.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mesh mesh = polygon({{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    RenderingTriangulationResult r;
    jgeom::triangulateForRendering(mesh, RenderingTriangulationDesc{}, r);
    ASSERT_EQ(r.positions.size(), 9u);
    const SurfaceMesh &m = mesh.pmpMesh();
    // Corners of the fan (0, i, i+1), by vertex index.
    const int fan[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    for (int k = 0; k < 9; ++k) {
        const Point p = m.position(Vertex(fan[k]));
        for (int c = 0; c < 3; ++c) {
            // NaN is unequal to itself, so EXPECT_EQ would fail on a coordinate that was copied
            // correctly.
            if (std::isnan(p[c]))
                EXPECT_TRUE(std::isnan(r.positions[k][c]));
            else
                EXPECT_EQ(r.positions[k][c], p[c]) << "output vertex " << k;
        }
    }
}

TEST(TriangulateForRendering, indexes_edges_and_points_by_the_last_output_copy)
{
    Mesh mesh = twoTriangles();
    RenderingTriangulationDesc desc;
    desc.emitEdgeIndices = true;
    desc.emitPointIndices = true;
    RenderingTriangulationResult r;
    jgeom::triangulateForRendering(mesh, desc, r);
    ASSERT_EQ(r.positions.size(), 6u);
    // Output: 0 1 2 | 1 3 2, so vertex 0 → 0, 1 → 3, 2 → 5, 3 → 4.
    const std::uint32_t last[4] = {0, 3, 5, 4};
    const SurfaceMesh &m = mesh.pmpMesh();
    ASSERT_EQ(r.edgeIndices.size(), 10u);
    for (const pmp::Edge e : m.edges()) {
        // Edge e owns entries 2e and 2e + 1, so the five edges need ten entries and can be looked
        // up without a search.
        EXPECT_EQ(r.edgeIndices[2 * e.idx()], last[m.vertex(e, 0).idx()]);
        EXPECT_EQ(r.edgeIndices[2 * e.idx() + 1], last[m.vertex(e, 1).idx()]);
    }
    EXPECT_EQ(r.pointIndices, (std::vector<std::uint32_t>{0, 3, 5, 4}));
    auto range = m.get_face_property<Range>("f:face_triangle_vertex_range");
    ASSERT_TRUE(range);
    // Ranges are half-open and count output vertices, not triangles: face 0 has 0 to 2 and face 1
    // has 3 to 5.
    EXPECT_EQ(range[Face(0)], Range(0, 3));
    EXPECT_EQ(range[Face(1)], Range(3, 6));
}

TEST(TriangulateForRendering, finds_seams_and_fills_edges_for_them_alone)
{
    // A closed tetrahedron whose corners share their vertex's coordinate,
    // except vertex 0 in face 0 (0, 2, 1): its two edges there are seams.
    Mesh mesh;
    SurfaceMesh &m = mesh.pmpMesh();
    const auto v = addPoints(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    m.add_triangle(v[0], v[2], v[1]);
    m.add_triangle(v[0], v[1], v[3]);
    m.add_triangle(v[0], v[3], v[2]);
    m.add_triangle(v[1], v[2], v[3]);
    auto tex = m.add_halfedge_property<TexCoord>("h:tex");
    for (const Face f : m.faces())
        for (const Halfedge h : m.halfedges(f)) {
            const Vertex w = m.to_vertex(h);
            // An edge is a seam when a corner at either end differs between its two faces. Edges
            // 0-1 and 0-2 border face 0 and see 0.9 against 0 at vertex 0. Edge 1-2 also borders
            // face 0, but its ends agree.
            tex[h] = f == Face(0) && w == v[0] ? TexCoord(0.9f, 0.9f) : TexCoord(0.2f * float(w.idx()), 0.1f);
        }
    RenderingTriangulationDesc desc;
    desc.emitSeamIndices = true;
    RenderingTriangulationResult r;
    jgeom::triangulateForRendering(mesh, desc, r);
    // Edge indices were not asked for, yet they are filled for the six edges because the seam list
    // takes its pairs from them.
    ASSERT_EQ(r.edgeIndices.size(), 12u);
    std::vector<std::uint32_t> expected;
    for (const pmp::Edge e : m.edges()) {
        const Vertex a = m.vertex(e, 0), b = m.vertex(e, 1);
        // Edge 0-3 touches vertex 0 too but does not border face 0, so the second half of the
        // condition leaves it out.
        const bool seam = (a == v[0] || b == v[0]) && (a == v[1] || b == v[1] || a == v[2] || b == v[2]);
        if (seam) {
            expected.push_back(r.edgeIndices[2 * e.idx()]);
            expected.push_back(r.edgeIndices[2 * e.idx() + 1]);
        }
    }
    EXPECT_EQ(expected.size(), 4u);
    // Compared in order: the seam pairs must follow edge order and keep the direction of the edge
    // list.
    EXPECT_EQ(r.seamIndices, expected);
    EXPECT_FALSE(m.has_edge_property("e:seam"));
    EXPECT_EQ(r.texCoords[0], TexCoord(0.9f, 0.9f));
}

TEST(TriangulateForRendering, picks_the_normal_kind_by_crease_angle)
{
    // Two triangles folded along their shared edge so that their normals
    // differ by the fold angle.
    auto folded = [](float degrees) {
        const float a = degrees * 0.017453292f;
        Mesh mesh;
        SurfaceMesh &m = mesh.pmpMesh();
        // The first normal is (0, 0, 1) and the second (-sin a, 0, cos a), so the angle between
        // them is exactly a: flat at 0, nearly folded shut at 175 degrees.
        const auto v = addPoints(m, {{0, 0, 0}, {0, 1, 0}, {-1, 0.5f, 0}, {std::cos(a), 0.5f, std::sin(a)}});
        m.add_triangle(v[0], v[1], v[2]);
        m.add_triangle(v[1], v[0], v[3]);
        return mesh;
    };
    enum Kind { FaceNormal, VertexNormal, CornerNormal };
    const struct {
        float crease, fold;
        // other is a kind that would give a visibly different normal in that case. Without it, a
        // wrong choice could pass wherever two kinds agree, such as corner and face normals when
        // the fold exceeds the crease angle.
        Kind kind, other;
    } cases[] = {
        {0.5f, 0.7f, FaceNormal, VertexNormal},
        {1.0f, 0.7f, CornerNormal, FaceNormal},
        {170.0f, 175.0f, CornerNormal, VertexNormal},
        {180.0f, 175.0f, VertexNormal, FaceNormal},
    };
    // A crease of 0.5 selects face normals, 1 and 170 corner normals, and 180 vertex normals. In
    // the second case the fold of 0.7 is below the crease, so the corner normal averages both
    // faces.
    for (const auto &c : cases) {
        Mesh mesh = folded(c.fold);
        const SurfaceMesh &m = mesh.pmpMesh();
        RenderingTriangulationDesc desc;
        desc.creaseAngle = c.crease;
        RenderingTriangulationResult r;
        jgeom::triangulateForRendering(mesh, desc, r);
        ASSERT_EQ(r.normals.size(), 6u);
        // Output vertex 0 is the corner at vertex 0 of face 0.
        const Halfedge h = cornerOf(m, Face(0), Vertex(0));
        auto of = [&](Kind k) {
            return k == FaceNormal ? pmp::face_normal(m, Face(0))
                : k == VertexNormal ? pmp::vertex_normal(m, Vertex(0))
                                    : pmp::corner_normal(m, h, c.crease * 0.017453292f);
        };
        // Exact equality holds only if the same pmp function is used with the same angle,
        // converted to radians by the same factor.
        EXPECT_EQ(r.normals[0], of(c.kind)) << "crease " << c.crease;
        // The closest pair is the averaged corner normal against the face normal at a fold of 0.7
        // degrees: they are 0.35 degrees apart, a distance of about 0.006, well above the bound.
        EXPECT_GT(pmp::norm(Vec3(r.normals[0] - of(c.other))), 1e-4f) << "crease " << c.crease;
    }
}

TEST(TriangulateForRendering, fills_what_the_mesh_lacks_with_zeros_or_nothing)
{
    Mesh mesh = twoTriangles();
    RenderingTriangulationDesc desc;
    desc.emitColors = true;
    desc.generateNormals = false;
    desc.copyNormals = true;
    RenderingTriangulationResult r;
    // Left-over seam indices must be cleared even though this call does not ask for seams.
    r.seamIndices = {7, 7};
    jgeom::triangulateForRendering(mesh, desc, r);
    // Absent coordinates and normals become zeros, one per output vertex, while absent colours
    // leave their array empty. A reader therefore has to test colors for emptiness before indexing
    // it.
    EXPECT_EQ(r.texCoords, std::vector<Vec2>(6, Vec2(0, 0)));
    EXPECT_EQ(r.normals, std::vector<Vec3>(6, Vec3(0, 0, 0)));
    EXPECT_TRUE(r.colors.empty());
    EXPECT_TRUE(r.seamIndices.empty());
    EXPECT_EQ(r.positions.size(), 6u);

    mesh.pmpMesh().add_face_property<Vec3>("f:color", Vec3(0.5f, 0.25f, 1));
    // Uses the same result again: the arrays must be replaced, not appended to, and the one face
    // colour is repeated for each of the six output vertices.
    jgeom::triangulateForRendering(mesh, desc, r);
    EXPECT_EQ(r.colors, std::vector<Vec3>(6, Vec3(0.5f, 0.25f, 1)));
}

TEST(TriangulateForRendering, copies_from_the_first_source_the_mesh_has)
{
    // Corner values before vertex values before face values; colours by
    // vertex before by face. Triangles and polygons go different ways.
    const Vec3 cornerN(1, 0, 0), vertexN(0, 1, 0), faceN(0, 0, 1);
    const Vec2 cornerT(0.25f, 0.5f), vertexT(0.75f, 1);
    const Vec3 vertexC(1, 0.5f, 0), faceC(0, 0.5f, 1);
    const struct {
        const char *name;
        // The flags say which properties the case adds to the mesh; normal, tex and color are what
        // must then come out. With both colour flags set, for instance, the vertex colour wins.
        bool hNormal, vNormal, fNormal, hTex, vTex, vColor, fColor;
        Vec3 normal;
        Vec2 tex;
        Vec3 color;
    } cases[] = {
        {"every source", true, true, true, true, true, true, true, cornerN, cornerT, vertexC},
        {"no corner values", false, true, true, false, true, false, true, vertexN, vertexT, faceC},
        {"face normals alone", false, false, true, false, false, false, true, faceN, Vec2(0, 0), faceC},
    };
    const std::vector<std::pair<const char *, Mesh>> meshes = {
        {"triangles", twoTriangles()},
        {"quad", polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})},
    };
    for (const auto &[shape, original] : meshes) {
        for (const auto &c : cases) {
            // A fresh copy for each case. Properties left by the first case would otherwise stay
            // and outrank the sources that later cases mean to test.
            Mesh mesh = original;
            SurfaceMesh &m = mesh.pmpMesh();
            if (c.hNormal) m.add_halfedge_property<pmp::Normal>("h:normal", cornerN);
            if (c.vNormal) m.add_vertex_property<pmp::Normal>("v:normal", vertexN);
            if (c.fNormal) m.add_face_property<pmp::Normal>("f:normal", faceN);
            if (c.hTex) m.add_halfedge_property<TexCoord>("h:tex", cornerT);
            if (c.vTex) m.add_vertex_property<TexCoord>("v:tex", vertexT);
            if (c.vColor) m.add_vertex_property<Vec3>("v:color", vertexC);
            if (c.fColor) m.add_face_property<Vec3>("f:color", faceC);
            RenderingTriangulationDesc desc;
            desc.generateNormals = false;
            desc.copyNormals = true;
            desc.emitColors = true;
            RenderingTriangulationResult r;
            jgeom::triangulateForRendering(mesh, desc, r);
            const size_t n = r.positions.size();
            // Both shapes give two triangles, the quad after being cut, so one expected count
            // serves for the two paths.
            ASSERT_EQ(n, 6u) << shape << ", " << c.name;
            EXPECT_EQ(r.normals, std::vector<Vec3>(n, c.normal)) << shape << ", " << c.name;
            EXPECT_EQ(r.texCoords, std::vector<Vec2>(n, c.tex)) << shape << ", " << c.name;
            EXPECT_EQ(r.colors, std::vector<Vec3>(n, c.color)) << shape << ", " << c.name;
        }
    }
}

TEST(TriangulateForRendering, emits_points_for_a_mesh_without_faces)
{
    Mesh mesh;
    SurfaceMesh &m = mesh.pmpMesh();
    addPoints(m, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    m.add_vertex_property<pmp::Normal>("v:normal", pmp::Normal(0, 1, 0));
    RenderingTriangulationDesc desc;
    desc.emitPointIndices = true;
    RenderingTriangulationResult r;
    jgeom::triangulateForRendering(mesh, desc, r);
    EXPECT_EQ(r.positions, (std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    // Vertex normals come along although copyNormals is not set here. Coordinates stay empty
    // rather than being filled with zeros as for a mesh that has faces.
    EXPECT_EQ(r.normals, std::vector<Vec3>(3, Vec3(0, 1, 0)));
    EXPECT_TRUE(r.texCoords.empty());
    EXPECT_EQ(r.pointIndices, (std::vector<std::uint32_t>{0, 1, 2}));

    Mesh empty;
    // The result still holds the three points of the previous call, so this also shows that an
    // empty mesh clears it. The mesh must end with the same properties as a newly made one,
    // without a face range.
    jgeom::triangulateForRendering(empty, desc, r);
    EXPECT_TRUE(r.positions.empty());
    EXPECT_TRUE(allPropertyNames(empty.pmpMesh()) == allPropertyNames(SurfaceMesh()));
}

TEST(TriangulateForRendering, leaves_only_the_face_ranges_behind)
{
    // The three angles lead to face, corner and vertex normals in turn, whose working properties
    // can differ.
    for (const float crease : {0.5f, 45.0f, 180.0f}) {
        Mesh mesh = box();
        numberCorners(mesh.pmpMesh());
        auto names = allPropertyNames(mesh.pmpMesh());
        names.push_back("F f:face_triangle_vertex_range");
        RenderingTriangulationDesc desc;
        desc.creaseAngle = crease;
        desc.emitSeamIndices = true;
        desc.emitPointIndices = true;
        RenderingTriangulationResult r;
        jgeom::triangulateForRendering(mesh, desc, r);
        // Six quads, two triangles each, three vertices per triangle: 6 · 2 · 3 = 36.
        EXPECT_EQ(r.positions.size(), 36u);
        EXPECT_EQ(allPropertyNames(mesh.pmpMesh()), names) << "crease " << crease;
    }
}

TEST(TriangulateForRendering, refuses_a_working_name_the_mesh_holds_before_changing_it)
{
    const struct {
        const char *name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*add)(SurfaceMesh &);
        // The angle matters for tmp:fnormal: 0.5 selects face normals, which brings that name into
        // use.
        float crease;
        const char *message;
    } cases[] = {
        {"own v:index", [](SurfaceMesh &m) { m.add_vertex_property<std::uint64_t>("v:index", 9); }, 180,
            "triangulateForRendering: Property v:index already exists."},
        {"v:index of another type", [](SurfaceMesh &m) { m.add_vertex_property<int>("v:index"); }, 180,
            "triangulateForRendering: Property v:index already exists."},
        {"tmp:fnormal of another type", [](SurfaceMesh &m) { m.add_face_property<float>("tmp:fnormal"); }, 0.5f,
            "triangulateForRendering: Property tmp:fnormal already exists."},
        {"range of another type", [](SurfaceMesh &m) { m.add_face_property<int>("f:face_triangle_vertex_range"); }, 180,
            "triangulateForRendering: Property f:face_triangle_vertex_range already exists."},
    };
    for (const auto &c : cases) {
        Mesh mesh = box();
        c.add(mesh.pmpMesh());
        const auto names = allPropertyNames(mesh.pmpMesh());
        RenderingTriangulationDesc desc;
        desc.creaseAngle = c.crease;
        RenderingTriangulationResult r;
        try {
            jgeom::triangulateForRendering(mesh, desc, r);
            // Records the failure without returning, unlike FAIL, so the remaining cases still
            // run.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const pmp::InvalidInputException &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        // A refusal must also take back whatever the call had added before it met the taken name.
        // Note that v:index is refused even with a 64-bit unsigned type: only names starting with
        // "tmp:" may be taken over.
        EXPECT_EQ(allPropertyNames(mesh.pmpMesh()), names) << c.name;
    }

    // A "tmp:" name of the right type is taken over and removed.
    Mesh mesh = box();
    mesh.pmpMesh().add_vertex_property<pmp::Normal>("tmp:vnormal");
    RenderingTriangulationResult r;
    jgeom::triangulateForRendering(mesh, RenderingTriangulationDesc{}, r);
    // The default description gives vertex normals, and the first output vertex is the corner at
    // vertex 0. The expected value is computed afresh from the mesh, so it does not depend on the
    // property taken over.
    EXPECT_EQ(r.normals[0], pmp::vertex_normal(mesh.pmpMesh(), Vertex(0)));
    EXPECT_FALSE(mesh.pmpMesh().has_vertex_property("tmp:vnormal"));
}

TEST(TriangulateForRendering, removes_its_temporaries_when_cancelled)
{
    Mesh mesh = box();
    // The request is set beforehand, so the call is interrupted after it has begun to add working
    // properties to the mesh, and they have to be removed while the exception leaves it.
    mesh.pmpMesh().cancel_requested = true;
    RenderingTriangulationDesc desc;
    desc.creaseAngle = 0.5f;
    RenderingTriangulationResult r;
    EXPECT_THROW(jgeom::triangulateForRendering(mesh, desc, r), pmp::MeshOperationInterrupted);
    const auto &m = mesh.pmpMesh();
    EXPECT_FALSE(m.has_vertex_property("v:index"));
    EXPECT_FALSE(m.has_face_property("tmp:fnormal"));
    // The request stays set until the caller resets it. The second run then succeeds only because
    // v:index is gone; a left-over one would be refused as already existing.
    mesh.pmpMesh().cancel_requested = false;
    jgeom::triangulateForRendering(mesh, desc, r);
    EXPECT_EQ(r.positions.size(), 36u);
}

TEST(TriangulateFacesForRendering, triangulates_the_chosen_faces_from_their_positions)
{
    Mesh mesh = box();
    numberCorners(mesh.pmpMesh());
    // Deliberately not in index order: the output must follow the order of this list, face 3
    // before face 1.
    const Face chosen[] = {Face(3), Face(1)};
    RenderingTriangulationDesc desc;
    desc.emitPointIndices = true;
    RenderingTriangulationResult r;
    jgeom::triangulateFacesForRendering(mesh, chosen, desc, r);
    ASSERT_EQ(r.positions.size(), 12u);
    // The mesh has numbered corners, yet zeros come out, as this function does not read the
    // coordinate property.
    EXPECT_EQ(r.texCoords, std::vector<Vec2>(12, Vec2(0, 0)));
    // Points are listed once per distinct vertex: 4 + 4 corners less the 2 on the shared edge
    // makes 6.
    EXPECT_EQ(r.pointIndices.size(), 6u); // the two faces share an edge
    EXPECT_FALSE(mesh.pmpMesh().has_vertex_property("v:vertex_mapping"));
    std::vector<Vec3> expected;
    jgeom::triangulateFace(mesh, Face(3), expected);
    // triangulateFace appends, so two calls build the expected list in the chosen order.
    jgeom::triangulateFace(mesh, Face(1), expected);
    EXPECT_EQ(r.positions, expected);

    Mesh held = box();
    held.pmpMesh().add_vertex_property<int>("v:vertex_mapping");
    try {
        jgeom::triangulateFacesForRendering(held, chosen, desc, r);
        ADD_FAILURE() << "no exception";
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "triangulateFacesForRendering: Property v:vertex_mapping already exists.");
    }

    RenderingTriangulationResult untouched;
    untouched.positions = {Vec3(1, 2, 3)};
    // An empty selection returns before touching the result, so the old position stays. This
    // differs from triangulateForRendering, which clears the result for an empty mesh.
    jgeom::triangulateFacesForRendering(mesh, {}, desc, untouched);
    EXPECT_EQ(untouched.positions.size(), 1u);
}

} // namespace
