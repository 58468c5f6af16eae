// Geometry out as matrices: plane counts by mode and attributes, the fills
// of missing attributes, copies of points and matrices, and the operator's
// joined output, sent by name, with the table pruned to current outputs.
#include "externals/geometry/convert/to_matrix.h"

#include "externals/geometry/interface/geom_interface.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using jutil::GeomObject;
using jutil::ToMatrix;
using jutil::VdrGeom;
using W = ToMatrix::Wrapper;

// Name carried by the latest vdr_matrix message. It is a global because the listener object has no
// field for it, and SetUp clears it so that no test sees a name from the one before.
t_symbol *g_lastMatrix = nullptr;

// The object header must be the first member, as the kernel treats a pointer to the struct as a
// t_object.
struct t_listener {
    t_object ob;
};

t_zov_err listenerNotify(t_listener *, t_symbol *, t_symbol *msg, void *, void *data)
{
    // Other notifications also arrive here and are ignored; only for vdr_matrix is data read as a
    // symbol.
    if (msg == gensym("vdr_matrix"))
        g_lastMatrix = static_cast<t_symbol *>(data);
    return ERR_NONE;
}

t_vdr_matrix_info infoOf(void *m)
{
    t_vdr_matrix_info info{};
    vdr_object_method(m, _vdr_sym_getinfo, &info);
    return info;
}

const float *cellsOf(void *m)
{
    void *data = nullptr;
    vdr_object_method(m, _vdr_sym_getdata, &data);
    return static_cast<const float *>(data);
}

// A quad of two triangles, with the vertex attributes asked for.
jgeom::Mesh quad(bool tex, bool normals)
{
    // The two triangles share the edge from a to c, so the mesh has 4 vertices but 6 corners.
    // Those two numbers tell points mode from surface mode in the cell counts below.
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({1, 1, 0}),
               d = s.add_vertex({0, 1, 0});
    s.add_triangle(a, b, c);
    s.add_triangle(a, c, d);
    // The property is created only on request, because the mere presence of v:tex or v:normal
    // affects the plane count.
    if (tex) {
        auto t = s.vertex_property<pmp::TexCoord>("v:tex");
        for (auto v : s.vertices())
            t[v] = pmp::TexCoord(0.25f, 0.75f);
    }
    if (normals) {
        auto n = s.vertex_property<pmp::Normal>("v:normal");
        for (auto v : s.vertices())
            n[v] = pmp::Normal(0, 1, 0);
    }
    return jgeom::Mesh(s);
}

// Drives the operator without a patch: tests set attributes, convert geometry and look up the
// result in the operator's table, which is keyed by geometry name.
class ToMatrixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::vdr_geom_tomatrix_init();
        // The unary plus turns the captureless lambda into a plain function pointer, the form
        // toMethod is given for the other callback too.
        void *c = vdr_class_new("vdr_test_matrixlistener", jutil::toMethod(+[] {
                                    return vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_matrixlistener")));
                                }),
                                nullptr, sizeof(t_listener), 0);
        // The notify method is added before the class is registered, and it is what lets the
        // object hear messages once attached to a name.
        vdr_class_addmethod(c, jutil::toMethod(listenerNotify), "notify", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
    }
    void SetUp() override
    {
        t_symbol *cls = gensym("vdr_geom_tomatrix");
        x_ = static_cast<W *>(vdr_object_new(cls, cls, nullptr, nullptr));
        ASSERT_NE(x_, nullptr);
        g_lastMatrix = nullptr;
    }
    void TearDown() override
    {
        // The operator goes first, while the geometries whose names key its table still exist.
        vdr_object_free(x_);
        for (GeomObject *g : geoms_)
            vdr_object_free(g);
    }

    ToMatrix &op() { return *x_->op; }
    void set(char autoNormals, const char *mode)
    {
        // The attributes are written straight into the struct, so cacheAttrState has to follow to
        // bring the operator up to date before the next conversion.
        x_->attrs.auto_normals = autoNormals;
        x_->attrs.mode = gensym(mode);
        op().cacheAttrState();
    }
    GeomObject *geometry()
    {
        // The vector owns the object until TearDown; tests must not free it themselves.
        geoms_.push_back(static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry"))));
        return geoms_.back();
    }
    // The matrix the table holds for g after converting it.
    void *converted(GeomObject *g)
    {
        // A failed conversion is recorded but does not stop the test. If the table has no entry, m
        // stays null, so callers check it before reading cells.
        EXPECT_TRUE(op().convert(*g->op));
        void *m = nullptr;
        hashtab_lookup(op().table(), g->attrs.name, &m);
        return m;
    }

    W *x_ = nullptr;
    std::vector<GeomObject *> geoms_;
};

TEST_F(ToMatrixTest, operator_defaults_and_answers)
{
    EXPECT_EQ(x_->attrs.auto_normals, 1);
    EXPECT_FLOAT_EQ(x_->attrs.crease_angle, 45.0f);
    EXPECT_EQ(x_->attrs.mode, gensym("surface"));
    EXPECT_EQ(jutil::geomInterfaceOf(x_)->geomoptype, 3);
    EXPECT_EQ(vdr_object_method(x_, gensym("getouttype")), gensym("vdr_matrix"));
    EXPECT_STREQ(static_cast<const char *>(vdr_object_method(x_, gensym("getoutletassist"), nullptr)),
                 "converted matrix");
    // The answer is an integer returned through a pointer-sized result, so the expected number is
    // cast to a pointer for the comparison.
    EXPECT_EQ(vdr_object_method(x_, gensym("accepted_kinds")), reinterpret_cast<void *>(11));
}

TEST_F(ToMatrixTest, plane_counts_by_mode_and_attributes)
{
    // Planes are 3 for position, 2 for texture and 3 for normals, in that order. Normals without
    // texture still take 8, as the texture planes keep their place. Texture alone takes 8 in
    // surface mode but 5 in points mode, and auto_normals adds nothing to points. Surface mode
    // writes a cell per corner, 2 * 3 = 6; points mode writes one per vertex, 4.
    struct {
        const char *what;
        char autoNormals;
        const char *mode;
        bool tex, normals;
        long planes, cells;
    } rows[] = {
        {"surface, generated normals", 1, "surface", false, false, 8, 6},
        {"surface, bare mesh, no generated normals", 0, "surface", false, false, 3, 6},
        {"surface, stored normals", 0, "surface", false, true, 8, 6},
        {"surface, texture only", 0, "surface", true, false, 8, 6},
        {"points, bare", 1, "points", false, false, 3, 4},
        {"points, texture", 1, "points", true, false, 5, 4},
        {"points, normals", 1, "points", false, true, 8, 4},
    };
    for (const auto &r : rows) {
        set(r.autoNormals, r.mode);
        // A new geometry per row means a new name, so the lookup cannot return the matrix of an
        // earlier row.
        GeomObject *g = geometry();
        g->op->setMesh(quad(r.tex, r.normals));
        void *m = converted(g);
        ASSERT_NE(m, nullptr) << r.what;
        const t_vdr_matrix_info info = infoOf(m);
        EXPECT_EQ(info.planecount, r.planes) << r.what;
        EXPECT_EQ(info.dimcount, 1) << r.what;
        EXPECT_EQ(info.dim[0], r.cells) << r.what;
        EXPECT_EQ(info.type, gensym("float32")) << r.what;
    }
}

TEST_F(ToMatrixTest, missing_attributes_are_filled)
{
    // Generated normals without texture coordinates: (0, 0) texture.
    set(1, "surface");
    GeomObject *g = geometry();
    g->op->setMesh(quad(false, false));
    const float *c = cellsOf(converted(g));
    ASSERT_NE(c, nullptr);
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(c[k * 8 + 3], 0.0f);
        EXPECT_FLOAT_EQ(c[k * 8 + 4], 0.0f);
        // The quad lies in the plane z = 0, so its normals point along z; the absolute value
        // leaves the sign, and so the winding, open.
        EXPECT_FLOAT_EQ(std::abs(c[k * 8 + 7]), 1.0f);
    }
    // Texture without normals and no generation: (0, 0, 1) normals.
    set(0, "surface");
    g->op->setMesh(quad(true, false));
    // The cell pointer is fetched again after the second conversion, since the earlier one need
    // not outlive a change of the matrix.
    c = cellsOf(converted(g));
    ASSERT_NE(c, nullptr);
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(c[k * 8 + 3], 0.25f);
        EXPECT_FLOAT_EQ(c[k * 8 + 4], 0.75f);
        EXPECT_FLOAT_EQ(c[k * 8 + 5], 0.0f);
        EXPECT_FLOAT_EQ(c[k * 8 + 7], 1.0f);
    }
}

TEST_F(ToMatrixTest, point_matrix_skips_deleted_vertices_and_isolated_ones_read_no_halfedge)
{
    set(1, "points");
    pmp::SurfaceMesh s;
    s.add_vertex({1, 2, 3});
    const auto gone = s.add_vertex({9, 9, 9});
    s.add_vertex({4, 5, 6});
    // The mesh has no faces and so no half-edges, but the property alone brings the count to 8
    // planes. Its default of (1, 1, 1) would show up in the cells if an isolated vertex were given
    // a normal from somewhere.
    s.halfedge_property<pmp::Normal>("h:normal", pmp::Normal(1, 1, 1));
    // Deletion only marks the vertex until garbage is collected, so the copied mesh still has a
    // slot for it.
    s.delete_vertex(gone);
    GeomObject *g = geometry();
    g->op->setMesh(jgeom::Mesh(s));
    void *m = converted(g);
    ASSERT_NE(m, nullptr);
    // The size counts the deleted vertex's slot as well: 3 cells for 2 live vertices. The live
    // ones are written without a gap, so (4, 5, 6) is in cell 1, and only those two cells are
    // compared.
    EXPECT_EQ(infoOf(m).dim[0], 3);
    EXPECT_EQ(infoOf(m).planecount, 8);
    const float *c = cellsOf(m);
    const float want[2][8] = {{1, 2, 3, 0, 0, 0, 0, 0}, {4, 5, 6, 0, 0, 0, 0, 0}};
    for (int k = 0; k < 2; ++k)
        for (int p = 0; p < 8; ++p)
            EXPECT_FLOAT_EQ(c[k * 8 + p], want[k][p]) << k << " " << p;
}

TEST_F(ToMatrixTest, point_matrix_gives_each_vertex_a_corner_of_its_own)
{
    // A square fanned from its centre (vertex 4): every corner value names
    // the vertex it belongs to and its face (as 10 + index); faceless
    // half-edges hold -1.
    set(1, "points");
    enum class Stored { halfedgeTex, halfedgeNormal, faceNormal };
    // The same fan is converted with its attribute stored in three places, each of which needs its
    // own way from a vertex to a corner or face.
    for (const Stored stored : {Stored::halfedgeTex, Stored::halfedgeNormal, Stored::faceNormal}) {
        SCOPED_TRACE(int(stored));
        pmp::SurfaceMesh s;
        const pmp::Vertex a = s.add_vertex({0, 0, 0}), b = s.add_vertex({2, 0, 0}), c = s.add_vertex({2, 2, 0}),
                          d = s.add_vertex({0, 2, 0}), o = s.add_vertex({1, 1, 0});
        // Faces 0 to 3 go round the centre. Each outer edge has one half-edge inside a face and
        // one on the border, and the border ones are those that keep -1.
        s.add_triangle(o, a, b);
        s.add_triangle(o, b, c);
        s.add_triangle(o, c, d);
        s.add_triangle(o, d, a);
        if (stored == Stored::halfedgeTex) {
            // The default marks border half-edges. A conversion that took a vertex's value from
            // one of them would output -1, which matches neither a vertex index nor a face number.
            auto t = s.halfedge_property<pmp::TexCoord>("h:tex", pmp::TexCoord(-1, -1));
            for (pmp::Halfedge h : s.halfedges())
                if (s.face(h).is_valid())
                    t[h] = pmp::TexCoord(float(s.to_vertex(h).idx()), float(10 + s.face(h).idx()));
        } else if (stored == Stored::halfedgeNormal) {
            auto n = s.halfedge_property<pmp::Normal>("h:normal", pmp::Normal(-1, -1, -1));
            for (pmp::Halfedge h : s.halfedges())
                if (s.face(h).is_valid())
                    n[h] = pmp::Normal(float(s.to_vertex(h).idx()), float(10 + s.face(h).idx()), 1);
        } else {
            // A face normal cannot name a vertex, so x is 0 and only the face number in y is
            // checked for this case.
            auto n = s.face_property<pmp::Normal>("f:normal");
            for (pmp::Face f : s.faces())
                n[f] = pmp::Normal(0, float(10 + f.idx()), 1);
        }
        GeomObject *g = geometry();
        g->op->setMesh(jgeom::Mesh(s));
        void *m = converted(g);
        ASSERT_NE(m, nullptr);
        const long planes = infoOf(m).planecount;
        ASSERT_EQ(planes, stored == Stored::halfedgeTex ? 5 : 8);
        const float *cells = cellsOf(m);
        for (pmp::Vertex v : s.vertices()) {
            // No vertex is deleted here, so the cell index equals the vertex index.
            const float *cell = cells + v.idx() * std::size_t(planes);
            // Texture is in planes 3 and 4, normal x and y in planes 5 and 6. The centre's corner
            // in face 2 would read 4 and 12.
            const float own = stored == Stored::halfedgeTex ? cell[3] : cell[5];
            const float face = stored == Stored::halfedgeTex ? cell[4] : cell[6];
            if (stored != Stored::faceNormal) {
                EXPECT_EQ(own, float(v.idx())) << "vertex " << v.idx();
            }
            bool incident = false;
            // Any face around the vertex will do, as the choice of corner is left open. Vertex 0
            // touches faces 0 and 3, so 10 and 13 both pass; vertex 4 touches all four.
            for (pmp::Face f : s.faces(v))
                incident = incident || float(10 + f.idx()) == face;
            EXPECT_TRUE(incident) << "vertex " << v.idx() << " face " << face;
        }
    }
}

TEST_F(ToMatrixTest, points_and_matrices_are_copied)
{
    GeomObject *g = geometry();
    g->op->setPoints(jutil::GeomPoints::fromPoints(std::vector<jc::Vec3>{{1, 2, 3}, {4, 5, 6}}));
    void *m = converted(g);
    ASSERT_NE(m, nullptr);
    // The table must hold a matrix of its own, not the one inside the points, or later changes to
    // one would reach the other.
    EXPECT_NE(m, g->op->tryGetPoints()->vdrMatrix());
    EXPECT_EQ(infoOf(m).dim[0], 2);
    EXPECT_FLOAT_EQ(cellsOf(m)[5], 6.0f);
}

TEST_F(ToMatrixTest, outputs_join_in_order_are_sent_by_name_and_the_table_is_pruned)
{
    void *listener = vdr_object_new(gensym("vdr_test_matrixlistener"));
    // The listener is attached to the operator's name, so it hears what the operator sends out
    // under that name.
    vdr_object_attach(vdr_attr_getsym(x_, gensym("name")), listener);
    // Different sizes and values make both the order and the share of each input visible in the
    // joined cells.
    std::vector<jc::Vec3> four(4, jc::Vec3(1, 1, 1)), six(6, jc::Vec3(2, 2, 2));
    GeomObject *a = geometry(), *b = geometry();
    a->op->setPoints(jutil::GeomPoints::fromPoints(four));
    b->op->setPoints(jutil::GeomPoints::fromPoints(six));
    converted(a);
    converted(b);

    jutil::GeomInterfaceState *st = jutil::geomInterfaceOf(x_)->st;
    // The operator's own list is put back at the end, before it is freed; a and b stay the
    // property of the fixture.
    const jutil::GeomList own = st->outputs;
    st->outputs = {a, b};
    vdr_object_method(x_, gensym("notify_output"));
    ASSERT_NE(g_lastMatrix, nullptr);
    // The name sent resolves to the output wrapper, not to the matrix, which has to be asked for
    // with getmatrix.
    void *wrapper = vdr_object_findregistered(g_lastMatrix);
    ASSERT_EQ(wrapper, op().outputWrapper());
    void *out = vdr_object_method(wrapper, _vdr_sym_getmatrix);
    // 4 + 6 = 10 cells in the order of st->outputs: cells 0 to 3 come from a, 4 to 9 from b.
    ASSERT_EQ(infoOf(out).dim[0], 10);
    EXPECT_EQ(infoOf(out).planecount, 3);
    const float *c = cellsOf(out);
    for (int k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(c[k * 3], k < 4 ? 1.0f : 2.0f) << k;
    EXPECT_EQ(hashtab_getsize(op().table()), 2);

    st->outputs = {b};
    vdr_object_method(x_, gensym("notify_output"));
    // out is not fetched again: the same matrix object is resized from 10 cells to 6, so a pointer
    // held by a receiver sees the new content.
    EXPECT_EQ(infoOf(out).dim[0], 6);
    // The entry for a was dropped because a is no longer among the outputs, although its geometry
    // still exists.
    EXPECT_EQ(hashtab_getsize(op().table()), 1);
    EXPECT_FALSE(hashtab_hasentry(op().table(), a->attrs.name));

    // An empty table sends nothing.
    hashtab_clear(op().table());
    // Cleared first, since the name from the earlier sends would otherwise still be there and hide
    // whether a new message came.
    g_lastMatrix = nullptr;
    vdr_object_method(x_, gensym("notify_output"));
    EXPECT_EQ(g_lastMatrix, nullptr);
    st->outputs = own;
    // The listener is detached while the operator's name is still valid, and before it is freed,
    // so no notification can reach a dead object.
    vdr_object_detach(vdr_attr_getsym(x_, gensym("name")), listener);
    vdr_object_free(listener);
}

} // namespace
