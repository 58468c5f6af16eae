// Matrices into meshes and point sets: list and grid layouts, shared
// positions, per-corner attributes, plane counts and the refusals.
#include "externals/geometry/convert/to_geom.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using jutil::ToGeom;
using jutil::VdrGeom;

// Runs the conversion on hand-filled matrices with no operator or patch around it; the fixture
// owns the matrices and the tests own the geometry.
class ToGeomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
    }
    void TearDown() override
    {
        // TearDown runs after the test body has returned, so the VdrGeom and ToGeom locals are
        // gone before the matrices they were given.
        for (void *m : made_)
            vdr_object_free(m);
    }

    // A packed matrix filled from cells (planes floats each).
    void *matrix(long planes, std::vector<long> dims, const std::vector<float> &cells, const char *type = "float32")
    {
        // Defaults come first so that the fields not set below hold usable values.
        t_vdr_matrix_info info;
        vdr_matrix_info_default(&info);
        info.type = gensym(type);
        info.planecount = planes;
        info.dimcount = long(dims.size());
        for (size_t i = 0; i < dims.size(); ++i)
            info.dim[i] = dims[i];
        void *m = vdr_object_new(gensym("vdr_matrix"), &info);
        made_.push_back(m);
        void *data = nullptr;
        vdr_object_method(m, _vdr_sym_getdata, &data);
        // The cells are copied as one run of floats, so there must be no more of them than planes
        // times the product of dims. An empty list skips the copy, which is how the char and
        // zero-size matrices are made.
        if (data && !cells.empty())
            std::memcpy(data, cells.data(), cells.size() * sizeof(float));
        return m;
    }

    std::vector<void *> made_;
};

const pmp::SurfaceMesh &meshOf(VdrGeom &g)
{
    // The empty mesh is static because a reference to it is returned. A geometry without a mesh
    // then reads as 0 vertices and 0 faces, and the count checks fail without a null dereference.
    static const pmp::SurfaceMesh none;
    jgeom::Mesh *m = g.tryGetMesh();
    return m ? m->pmpMesh() : none;
}

TEST_F(ToGeomTest, list_merges_equal_positions_and_keeps_faceless_tails)
{
    // Three cells in a row make one triangle. In the first row cell 3 repeats cell 0, so 6 cells
    // give 5 vertices; in the second, cell 6 has no partners and stays as a vertex without a face.
    // The last two rows bracket the smallest normal float, about 1.18e-38: 1e-39 merges with 0,
    // while 1e-37 stays a vertex of its own.
    struct {
        const char *what;
        std::vector<float> cells; // 3 planes
        size_t vertices, faces;
    } rows[] = {
        {"cells 0 and 3 equal", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 2, 0}, 5, 2},
        {"seven cells", {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 2, 1, 0, 9, 9, 9}, 7, 2},
        {"differ below the smallest normal float", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1e-39f, 0, 0, 1, 1, 0, 0, 2, 0}, 5, 2},
        {"differ by a small normal float", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1e-37f, 0, 0, 1, 1, 0, 0, 2, 0}, 6, 2},
    };
    for (const auto &r : rows) {
        VdrGeom g(nullptr);
        ASSERT_TRUE(ToGeom::buildMesh(g, matrix(3, {long(r.cells.size() / 3)}, r.cells))) << r.what;
        EXPECT_EQ(meshOf(g).n_vertices(), r.vertices) << r.what;
        EXPECT_EQ(meshOf(g).n_faces(), r.faces) << r.what;
        EXPECT_FALSE(meshOf(g).has_halfedge_property("h:tex")) << r.what;
        EXPECT_FALSE(meshOf(g).has_halfedge_property("h:normal")) << r.what;
    }
}

TEST_F(ToGeomTest, a_degenerate_list_triangle_is_skipped_and_the_next_keeps_its_corners)
{
    // x y z s t nx ny nz; the first triangle's first two cells coincide.
    const std::vector<float> cells = {
        0, 0, 0, 0.1f, 0.1f, 0, 0, 1,  0, 0, 0, 0.2f, 0.2f, 0, 0, 1,  1, 0, 0, 0.3f, 0.3f, 0, 0, 1,
        5, 0, 0, 0.4f, 0.5f, 1, 0, 0,  6, 0, 0, 0.6f, 0.7f, 0, 1, 0,  5, 1, 0, 0.8f, 0.9f, 0, 0, -1,
    };
    VdrGeom g(nullptr);
    // Cells 0 and 1 merge into one vertex, which leaves the first triangle with two corners and no
    // face. The surviving face must still take its attributes from cells 3 to 5; counting corners
    // by faces made so far would hand it cells 0 to 2.
    ASSERT_TRUE(ToGeom::buildMesh(g, matrix(8, {6}, cells)));
    const pmp::SurfaceMesh &s = meshOf(g);
    EXPECT_EQ(s.n_faces(), 1u);
    // Texture coordinates and normals belong to corners, not to merged vertices, since cells
    // sharing a position may differ in both.
    EXPECT_FALSE(s.has_vertex_property("v:tex"));
    EXPECT_FALSE(s.has_vertex_property("v:normal"));
    auto tex = s.get_halfedge_property<pmp::TexCoord>("h:tex");
    auto nrm = s.get_halfedge_property<pmp::Normal>("h:normal");
    ASSERT_TRUE(tex && nrm);
    const pmp::Face f = *s.faces().begin();
    pmp::Halfedge h = s.halfedge(f);
    // Columns are x, s, t, nx and ny of cells 3, 4 and 5. The walk starts at the face's stored
    // half-edge, so the check also fixes which corner comes first.
    const float want[3][5] = {{5, 0.4f, 0.5f, 1, 0}, {6, 0.6f, 0.7f, 0, 1}, {5, 0.8f, 0.9f, 0, 0}};
    for (int j = 0; j < 3; ++j, h = s.next_halfedge(h)) {
        // A corner's values sit on the half-edge that points to its vertex, hence to_vertex here.
        EXPECT_FLOAT_EQ(s.position(s.to_vertex(h))[0], want[j][0]) << j;
        EXPECT_FLOAT_EQ(tex[h][0], want[j][1]) << j;
        EXPECT_FLOAT_EQ(tex[h][1], want[j][2]) << j;
        EXPECT_FLOAT_EQ(nrm[h][0], want[j][3]) << j;
        EXPECT_FLOAT_EQ(nrm[h][1], want[j][4]) << j;
    }
}

TEST_F(ToGeomTest, grid_makes_two_triangles_a_quad_in_order)
{
    // 3 columns, 2 rows, 5 planes: s = vertex index.
    std::vector<float> cells;
    // The column is k % 3 and the row k / 3, so k = 4 lies at (1, 1, 0) and carries s = 4.
    for (int k = 0; k < 6; ++k)
        for (float v : {float(k % 3), float(k / 3), 0.0f, float(k), 0.0f})
            cells.push_back(v);
    VdrGeom g(nullptr);
    ASSERT_TRUE(ToGeom::buildMesh(g, matrix(5, {3, 2}, cells)));
    const pmp::SurfaceMesh &s = meshOf(g);
    EXPECT_EQ(s.n_vertices(), 6u);
    EXPECT_EQ(s.n_faces(), 4u);
    EXPECT_TRUE(s.has_halfedge_property("h:tex"));
    EXPECT_FALSE(s.has_halfedge_property("h:normal"));
    // With i as a quad's first index and 3 columns, the triangles are (i, i+3, i+1) and (i+1, i+3,
    // i+4). For i = 1 that gives {1, 4, 2} and {2, 4, 5}.
    const std::vector<std::vector<unsigned>> want = {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}};
    auto tex = s.get_halfedge_property<pmp::TexCoord>("h:tex");
    size_t i = 0;
    for (pmp::Face f : s.faces()) {
        std::vector<unsigned> got;
        for (pmp::Vertex v : s.vertices(f))
            got.push_back(v.idx());
        // The stored half-edge ends at the first vertex; the ring starts there.
        std::rotate(got.begin(), std::min_element(got.begin(), got.end()), got.end());
        // Rotation changes the starting corner but not the winding: {3, 1, 0} becomes {0, 3, 1},
        // while a flipped triangle would read {0, 1, 3} and fail.
        EXPECT_EQ(got, want[i]) << i;
        for (pmp::Halfedge h : s.halfedges(f))
            EXPECT_FLOAT_EQ(tex[h][0], float(s.to_vertex(h).idx()));
        ++i;
    }

    // One row has no quads, hence no faces. All three cells are at the origin and still give three
    // vertices, so the grid layout does not merge equal positions as the list layout does.
    VdrGeom row(nullptr);
    ASSERT_TRUE(ToGeom::buildMesh(row, matrix(3, {3, 1}, std::vector<float>(9, 0.0f))));
    EXPECT_EQ(meshOf(row).n_vertices(), 3u);
    EXPECT_EQ(meshOf(row).n_faces(), 0u);
}

TEST_F(ToGeomTest, refusals_leave_the_target_unchanged)
{
    VdrGeom g(nullptr);
    // The target starts with points in it, so a refusal that cleared it or left a mesh behind
    // would show as another kind.
    g.setPoints(jutil::GeomPoints::fromPoints(std::vector<jc::Vec3>{{1, 2, 3}}));
    struct {
        void *m;
        const char *message;
    } rows[] = {
        {matrix(3, {3}, {}, "char"), "only float32 matrices supported for conversion"},
        {matrix(3, {0}, {}), "no data found in matrix"},
        {nullptr, "no data found in matrix"},
    };
    for (const auto &r : rows) {
        auto res = ToGeom::buildMesh(g, r.m);
        ASSERT_FALSE(res) << r.message;
        EXPECT_EQ(res.error().message, r.message);
        EXPECT_EQ(g.kind(), jutil::geom_kind::points);
    }
}

TEST_F(ToGeomTest, fewer_than_three_planes_read_missing_ones_as_zero)
{
    VdrGeom g(nullptr);
    // The cells become (1,0,0), (2,0,0) and (3,0,0). They lie on one line, yet the face is kept:
    // coinciding corners drop a triangle, zero area does not.
    ASSERT_TRUE(ToGeom::buildMesh(g, matrix(1, {3}, {1, 2, 3})));
    const pmp::SurfaceMesh &s = meshOf(g);
    ASSERT_EQ(s.n_vertices(), 3u);
    EXPECT_EQ(s.n_faces(), 1u);
    EXPECT_FLOAT_EQ(s.position(pmp::Vertex(2))[0], 3.0f);
    EXPECT_FLOAT_EQ(s.position(pmp::Vertex(2))[1], 0.0f);
}

TEST_F(ToGeomTest, convert_by_kind_then_forget_the_matrix)
{
    const std::vector<float> cells = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    struct {
        jutil::GeomKind kind;
        jutil::GeomKind result;
    } rows[] = {{jutil::geom_kind::surface, jutil::geom_kind::surface},
                {jutil::geom_kind::points, jutil::geom_kind::points},
                {jutil::geom_kind::matrix, jutil::geom_kind::matrix}};
    for (const auto &r : rows) {
        ToGeom t;
        VdrGeom g(nullptr);
        // With nothing pending the call succeeds and leaves the geometry empty, so callers need
        // not test hasPending first.
        EXPECT_TRUE(t.convertMatrix(g));
        EXPECT_TRUE(g.isEmpty());
        t.setTargetKind(r.kind);
        t.setPending(matrix(3, {3}, cells));
        ASSERT_TRUE(t.convertMatrix(g)) << r.kind;
        EXPECT_EQ(g.kind(), r.result);
        // The pending matrix is used once; a second call would find nothing to convert.
        EXPECT_FALSE(t.hasPending());
    }

    ToGeom t;
    t.setTargetKind(jutil::geom_kind::points);
    // Two dimensions are refused for points even when the second has size 1.
    t.setPending(matrix(3, {3, 1}, std::vector<float>(9, 0.0f)));
    VdrGeom g(nullptr);
    auto res = t.convertMatrix(g);
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error().message, "GeomPoints::fromMatrix: matrix must be 1D");
    EXPECT_TRUE(g.isEmpty());
    // A refused matrix is forgotten too, so the same error is not raised again on the next call.
    EXPECT_FALSE(t.hasPending());
}

} // namespace
