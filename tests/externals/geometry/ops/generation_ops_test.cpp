// The generation operators and the renderer output in patchers: shape,
// join and multiple boxes computed by frames of the patcher's context, and
// the batches "vdr.geom.tomesh" hands to the recording renderer mesh.
#include "externals/geometry/box/vdr_geometry_box.h"
#include "externals/geometry/convert/to_mesh.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/ops/generation_ops.h"
#include "platform/vidra/vidra_gl.h"
#include "tests/externals/geometry/geometry_patcher.h"

#include "support/attr_values.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/sysmem.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using jutil::GeomObject;

// One counter-clockwise triangle in z = 0, seen from +z. Its geometric normal is (0, 0, 1), the
// same as the stored ones, so a test can expect z = 1 whether normals were given or made. Without
// withNormals the "v:normal" property does not exist at all.
jgeom::Mesh triangle(bool withNormals)
{
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({0, 1, 0});
    s.add_face({a, b, c});
    if (withNormals) {
        auto n = s.add_vertex_property<pmp::Normal>("v:normal");
        for (auto v : s.vertices())
            n[v] = pmp::Normal(0, 0, 1);
    }
    return jgeom::Mesh(s);
}

// A float32 matrix of the given dimensions and planes, cells row-major.
void *floatMatrix(std::vector<long> dims, long planes, const std::vector<float> &values,
                  const char *type = "float32")
{
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    info.type = gensym(type);
    info.dimcount = long(dims.size());
    for (std::size_t d = 0; d < dims.size(); ++d)
        info.dim[d] = dims[d];
    info.planecount = planes;
    void *m = vdr_object_new(gensym("vdr_matrix"), &info);
    // The strides belong to the created matrix, so its info is read back before the fill; stepping
    // by values from the request would write to the wrong cells.
    vdr_object_method(m, _vdr_sym_getinfo, &info);
    unsigned char *data = nullptr;
    vdr_object_method(m, _vdr_sym_getdata, &data);
    long cells = 1;
    for (long d : dims)
        cells *= d;
    // Cell k is split into coordinates with the first dimension running fastest. For dims {4, 3},
    // k = 6 gives 6 % 4 = 2, then 6 / 4 = 1 and 1 % 3 = 1, so the cell is (2, 1).
    for (long k = 0; k < cells; ++k) {
        unsigned char *cell = data;
        for (long d = 0, rest = k; d < info.dimcount; ++d) {
            cell += (rest % info.dim[d]) * info.dimstride[d];
            rest /= info.dim[d];
        }
        for (long p = 0; p < planes; ++p) {
            // values must hold cells × planes entries, the planes of one cell side by side; the
            // length is not checked. Types other than "char" are written as 4-byte floats, so only
            // "char" and "float32" fit here.
            const float v = values[std::size_t(k * planes + p)];
            if (std::strcmp(type, "char") == 0)
                cell[p] = static_cast<unsigned char>(v);
            else
                reinterpret_cast<float *>(cell)[p] = v;
        }
    }
    return m;
}

// A plain geometry object holding a matrix (or points when asked).
GeomObject *matrixGeometry(void *matrix, bool asPoints = false)
{
    // Takes over the matrix and frees it once it has been read, so a caller can pass
    // floatMatrix(...) inline. The returned geometry belongs to the caller, who must free it.
    auto *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
    jutil::GeomMatrix m = jutil::GeomMatrix::fromVdrMatrix(matrix);
    vdr_object_free(matrix);
    if (asPoints) {
        auto p = jutil::GeomPoints::fromMatrix(m);
        g->op->setPoints(p.value());
    } else {
        g->op->setMatrix(m);
    }
    return g;
}

class GenerationOps : public ::testing::Test, public zov_test::geometry_patcher {
protected:
    // GoogleTest runs this once for each suite, and MultipleOp and ToMeshBatch inherit it as
    // suites of their own. In a full run the initialisers are therefore called several times in
    // one process and must bear repetition.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::content_box_classes();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::geom_shape_init();
        jutil::geom_multiple_init();
        jutil::geom_join_init();
        jutil::to_mesh_init();
        jutil::zov_vdr_geometry_initclass();
    }

    // Finds an operator's result the way a patch does: the engine's "name" attribute names a
    // geometry object, which may hold a mesh. Null means either no such geometry or no mesh in it,
    // so tests that expect no output accept null as well as an empty mesh.
    static jgeom::Mesh *meshOf(t_object *o)
    {
        GeomObject *g = jutil::geomObjectOf(vdr_attr_getsym(engine(o), gensym("name")));
        return g ? g->op->tryGetMesh() : nullptr;
    }
    // Makes the named context the patcher's implicit drawing target, so boxes that name no context
    // of their own belong to it. The returned symbol is what frames() needs to drive them.
    t_symbol *context(const char *name)
    {
        t_symbol *ctx = gensym(name);
        vidra_set_implicit_drawto(p.patcher(), ctx);
        return ctx;
    }

};

TEST_F(GenerationOps, shape_setters_clamp_and_a_single_dim_value_changes_nothing)
{
    t_object *s = box("vdr.geom.shape");
    ASSERT_NE(s, nullptr);
    void *e = engine(s);
    EXPECT_EQ(vdr_attr_getsym(e, gensym("shape")), gensym("icosphere"));
    EXPECT_EQ(vdr_attr_getlong(e, gensym("geomoptype")), 1);
    // The values are sent as floats, so conversion is covered together with the limits: 7.9 is cut
    // to 7, not rounded to 8. The rows pin subdivisions to 3 to 200 and icodivisions to 1 to 8.
    const struct {
        const char *attr;
        double value;
        long stored;
    } rows[] = {{"subdivisions", 2, 3},   {"subdivisions", 250, 200}, {"subdivisions", 7.9, 7},
                {"icodivisions", 12, 8},  {"icodivisions", 0, 1},     {"icodivisions", 5, 5}};
    for (const auto &r : rows) {
        t_atom a;
        atom_setfloat(&a, r.value);
        object_attr_setvalueof(e, gensym(r.attr), 1, &a);
        EXPECT_EQ(vdr_attr_getlong(e, gensym(r.attr)), r.stored) << r.attr << " " << r.value;
    }
    const auto dim = [&] { return zov_test::attr_values<long>(e, "dim"); };
    EXPECT_EQ(dim(), (std::vector<long>{20, 20}));
    t_atom two[2];
    // The two entries of dim have different lower limits, so {1, 1} is stored as {3, 2}.
    atom_setlong(two, 1);
    atom_setlong(two + 1, 1);
    object_attr_setvalueof(e, gensym("dim"), 2, two);
    EXPECT_EQ(dim(), (std::vector<long>{3, 2}));
    // The array still has two atoms, but the count passed is 1. The 9 must be dropped altogether:
    // dim stays {3, 2} and does not become {9, 2}.
    atom_setlong(two, 9);
    object_attr_setvalueof(e, gensym("dim"), 1, two);
    EXPECT_EQ(dim(), (std::vector<long>{3, 2}));
}

TEST_F(GenerationOps, the_inspector_greys_out_what_the_shape_ignores)
{
    t_object *s = box("vdr.geom.shape @shape torus");
    ASSERT_NE(s, nullptr);
    // Each row names only the attributes its shape uses; the others in the list below must be
    // disabled. The cube uses none, so all six are greyed out.
    const struct {
        const char *shape;
        std::vector<const char *> enabled;
    } rows[] = {{"torus", {"dim", "radius", "thickness"}},
                {"icosphere", {"icodivisions"}},
                {"cone", {"radius", "subdivisions", "height"}},
                {"plane", {"subdivisions"}},
                {"cube", {}}};
    const char *all[] = {"icodivisions", "dim", "radius", "subdivisions", "height", "thickness"};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.shape);
        vdr_attr_setsym(engine(s), gensym("shape"), gensym(r.shape));
        for (const char *a : all) {
            const bool on = std::find_if(r.enabled.begin(), r.enabled.end(),
                                         [a](const char *e) { return std::strcmp(a, e) == 0; }) != r.enabled.end();
            // The shape is set on the engine, but the disabled state is asked of the box, since
            // that is the object an inspector looks at.
            EXPECT_EQ(object_attr_getdisabled(s, gensym(a)), on ? 0 : 1) << a;
        }
    }
}

TEST_F(GenerationOps, without_automatic_a_set_generates_on_the_main_thread)
{
    t_object *s = box("vdr.geom.shape @shape icosahedron");
    ASSERT_NE(s, nullptr);
    // With automatic off, no frame triggers the shape. The only thing left that can generate is
    // the attribute change below, which does its work when the low-priority queue is pumped.
    jutil::geomInterfaceOf(engine(s))->automatic = 0;
    EXPECT_TRUE(!meshOf(s) || meshOf(s)->pmpMesh().n_vertices() == 0);
    vdr_attr_setsym(engine(s), gensym("shape"), gensym("cube"));
    zov_test::pump_low_priority_queue();
    ASSERT_NE(meshOf(s), nullptr);
    // 8 vertices are the cube's; the icosahedron the box was created with would give 12.
    EXPECT_EQ(meshOf(s)->pmpMesh().n_vertices(), 8u);
}

// "compute" is a user's message: it waits for the low-priority queue, while
// a call from code (the animator's) generates at once.
TEST_F(GenerationOps, a_compute_message_to_the_box_generates_on_the_low_priority_queue)
{
    t_object *s = box("vdr.geom.shape @shape cube");
    ASSERT_NE(s, nullptr);
    zov_test::console_capture console;
    object_method_typed(s, gensym("compute"), 0, nullptr, nullptr);
    // Checked before the queue is pumped: the message must have been queued only, with no mesh
    // made yet.
    EXPECT_TRUE(!meshOf(s) || meshOf(s)->pmpMesh().n_vertices() == 0);
    zov_test::pump_low_priority_queue();
    ASSERT_NE(meshOf(s), nullptr);
    EXPECT_EQ(meshOf(s)->pmpMesh().n_vertices(), 8u);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});

    // A call from code does not wait.
    vdr_attr_setsym(engine(s), gensym("shape"), gensym("icosahedron"));
    // The attributes are cached first, then compute runs, the same order ToMeshBatch::compute
    // uses. Nothing pumps the queue in between, so the 12 vertices of the icosahedron can only
    // come from this direct call.
    vdr_object_method(engine(s), gensym("cache_attr_state"));
    vdr_object_method(engine(s), gensym("compute"));
    EXPECT_EQ(meshOf(s)->pmpMesh().n_vertices(), 12u);
}

TEST_F(GenerationOps, shapes_are_turned_flipped_and_unknown_names_are_posted)
{
    jutil::GeomShapeAttr a;
    a.shape = gensym("cube");
    a.texcoord = 0;
    auto cube = jutil::GeomShape::genShape(a);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->pmpMesh().n_vertices(), 8u);
    // With texcoord 0 the halfedge property "h:tex" must be absent, not merely filled with zeros.
    EXPECT_FALSE(cube->pmpMesh().has_halfedge_property("h:tex"));

    // The plane, built facing +y in y = 0, ends facing +z in z = 0.
    a.shape = gensym("plane");
    a.subdivisions = 20;
    auto plane = jutil::GeomShape::genShape(a);
    ASSERT_TRUE(plane);
    const pmp::SurfaceMesh &m = plane->pmpMesh();
    // 20 subdivisions along each side give 20 × 20 = 400 faces.
    EXPECT_EQ(m.n_faces(), 400u);
    for (auto v : m.vertices())
        EXPECT_NEAR(m.position(v)[2], 0.0f, 1e-6f);
    // Three consecutive corners of the first face tell its winding. The z part of the cross
    // product of two successive edges is positive when the corners run counter-clockwise seen from
    // +z: (0, 0), (1, 0), (1, 1) give 1·1 − 0·0 = 1. A plane turned the wrong way would still lie
    // in z = 0 but fail here.
    const pmp::Face f0(0);
    auto h = m.halfedge(f0);
    const pmp::Point p0 = m.position(m.to_vertex(h)), p1 = m.position(m.to_vertex(m.next_halfedge(h))),
                     p2 = m.position(m.to_vertex(m.next_halfedge(m.next_halfedge(h))));
    const pmp::Point u = p1 - p0, w = p2 - p1;
    EXPECT_GT(u[0] * w[1] - u[1] * w[0], 0.0f);

    // A point (x, y, z) of the cylinder goes to (x, −z, y): its axis runs along z.
    a.shape = gensym("cylinder");
    a.subdivisions = 8;
    a.height = 4;
    auto cyl = jutil::GeomShape::genShape(a);
    ASSERT_TRUE(cyl);
    float zmax = -10;
    for (auto v : cyl->pmpMesh().vertices())
        zmax = std::max(zmax, cyl->pmpMesh().position(v)[2]);
    // Height 4 centred on the origin ends at z = 2.
    EXPECT_NEAR(zmax, 2.0f, 1e-5f);

    a.shape = gensym("teapot");
    // The generator itself reports an unknown name through an empty result; the console message
    // comes from the operator, which the box below exercises.
    EXPECT_FALSE(jutil::GeomShape::genShape(a));

    t_object *s = box("vdr.geom.shape @shape teapot");
    ASSERT_NE(s, nullptr);
    // Without the background task the failure is posted while the frame runs, so the capture is
    // sure to hold it when it is compared.
    vdr_attr_setlong(engine(s), gensym("async"), 0);
    t_symbol *ctx = context("gen_ops_ctx_bad_shape");
    zov_test::console_capture console;
    frames(ctx, {s});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"invalid shape argument 'teapot'"});
}

TEST_F(GenerationOps, a_shape_reaches_the_renderer_mesh_with_and_without_the_background_task)
{
    // Both passes must give the same output, so all expectations below are shared and only the
    // context name differs.
    for (long async : {0, 1}) {
        SCOPED_TRACE(async);
        t_object *s = box("vdr.geom.shape @shape cube");
        t_object *t = box("vdr.geom.tomesh");
        t_object *r = box("vdr.gl.mesh");
        ASSERT_NE(s, nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(r, nullptr);
        vdr_attr_setlong(engine(s), gensym("async"), async);
        t_object *l1 = cord(s, 0, t, 0);
        zov_test::console_capture console;
        // The capture is already open when the cord to the renderer is made, which shows that
        // connecting the two posts nothing.
        t_object *l2 = cord(t, 0, r, 0);
        ASSERT_NE(l2, nullptr);
        EXPECT_TRUE(console.texts().empty());
        const vidra_gl_mesh_log *log = vidra_gl_mesh_log_of(engine(r));
        ASSERT_NE(log, nullptr);

        frames(context(async ? "gen_ops_ctx_async" : "gen_ops_ctx_sync"), {s, t}, 2);
        // More than one frame is asked for, yet there must be exactly one build: a shape that has
        // not changed is not sent again.
        ASSERT_EQ(log->builds, 1);
        // Six quads, two triangles each, three corners each.
        EXPECT_EQ(log->count, 36);
        EXPECT_TRUE(log->hasTexcoords);
        EXPECT_TRUE(log->hasNormals);
        ASSERT_EQ(log->positions.size(), 36u * 3);
        ASSERT_EQ(log->normals.size(), 36u * 3);
        // The cube's corners lie at ±1 on each axis, so every coordinate has magnitude 1.
        for (float c : log->positions)
            EXPECT_EQ(std::fabs(c), 1.0f);
        // Flat faces of the cube: each normal is an outward axis.
        for (std::size_t k = 0; k < 36; ++k) {
            const float *n = &log->normals[3 * k];
            const float *q = &log->positions[3 * k];
            // Unit length together with the sign of the dot product rules out inward normals. At
            // corner (1, 1, 1) the normal (1, 0, 0) gives 1, while (−1, 0, 0) gives −1.
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
            EXPECT_GT(n[0] * q[0] + n[1] * q[1] + n[2] * q[2], 0.99f);
        }
        EXPECT_EQ(vdr_attr_getsym(engine(r), gensym("draw_mode")), _vdr_sym_gl_triangles);
        EXPECT_EQ(log->updates, 1);
        // The renderer is told which operator its data came from by that operator's name.
        EXPECT_EQ(log->updatedFrom, vdr_attr_getsym(engine(t), gensym("name")));
        EXPECT_TRUE(console.texts().empty());

        // The next pass creates the same boxes in the same patcher, so this pass removes its own.
        // The cords go first, while the boxes at both of their ends still exist.
        object_free(l2);
        object_free(l1);
        object_free(boxOf(r));
        object_free(boxOf(t));
        object_free(boxOf(s));
    }
}

// The icosahedron's box exists from the start but is neither connected nor driven at first, so the
// first result must be the cube alone.
TEST_F(GenerationOps, join_merges_every_mesh_of_its_inlet_and_copies_a_single_one)
{
    t_object *a = box("vdr.geom.shape @shape cube");
    t_object *b = box("vdr.geom.shape @shape icosahedron");
    t_object *j = box("vdr.geom.join");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(vdr_attr_getlong(engine(j), gensym("geomoptype")), 4);
    vdr_attr_setlong(engine(j), gensym("async"), 0);
    t_object *la = cord(a, 0, j, 0);
    t_symbol *ctx = context("gen_ops_ctx_join");
    frames(ctx, {a, j}, 2);
    ASSERT_NE(meshOf(j), nullptr);
    EXPECT_EQ(meshOf(j)->pmpMesh().n_vertices(), 8u);
    EXPECT_EQ(meshOf(j)->pmpMesh().n_faces(), 6u);

    // The second cord goes to the same inlet as the first. The result is rebuilt from the inputs:
    // 8 + 12 = 20 vertices. Had the join added to its previous output, there would be 28.
    t_object *lb = cord(b, 0, j, 0);
    frames(ctx, {a, b, j}, 2);
    EXPECT_EQ(meshOf(j)->pmpMesh().n_vertices(), 8u + 12u);
    EXPECT_EQ(meshOf(j)->pmpMesh().n_faces(), 6u + 20u);
    object_free(lb);
    object_free(la);
}

// Inlet 0 gets the cube, inlet 1 positions, inlet 2 scales and inlet 3 rotations. A test feeds
// geometries to the side inlets, runs a frame and reads the copies back with vertex(). SetUp has
// already run frames, so a test starts with an output present.
class MultipleOp : public GenerationOps {
protected:
    // A cube patched into a multiple box, and geometries sent to its inlets.
    void SetUp() override
    {
        shape = box("vdr.geom.shape @shape cube @texcoord 0");
        multi = box("vdr.geom.multiple");
        ASSERT_NE(multi, nullptr);
        // Without the background task the result is complete when frames() returns, so tests can
        // read the mesh straight afterwards.
        vdr_attr_setlong(engine(multi), gensym("async"), 0);
        line = cord(shape, 0, multi, 0);
        ctx = context("gen_ops_ctx_multiple");
        frames(ctx, {shape, multi}, 2);
    }
    void TearDown() override
    {
        // The cord goes before the geometries that were fed in; the boxes are left to the patcher.
        object_free(line);
        for (GeomObject *g : inputs)
            vdr_object_free(g);
    }
    // Only the geometry's name is sent, so the object has to stay alive for as long as frames may
    // look it up. That is why feed takes ownership and keeps it in inputs until TearDown. Pumping
    // the queue delivers anything the message deferred.
    void feed(long inlet, GeomObject *g)
    {
        inputs.push_back(g);
        send(multi, inlet, "vdr_geometry", g->attrs.name);
        zov_test::pump_low_priority_queue();
    }
    // Copies are stored one after another in blocks of 8, the cube's vertex count, so vertex 0 of
    // copy 3 has index 24. The output must already be a mesh, as there is no null check.
    pmp::Point vertex(std::size_t copy, std::size_t v)
    {
        return meshOf(multi)->pmpMesh().position(pmp::Vertex(pmp::IndexType(copy * 8 + v)));
    }

    t_object *shape = nullptr, *multi = nullptr, *line = nullptr;
    t_symbol *ctx = nullptr;
    std::vector<GeomObject *> inputs;
};

TEST_F(MultipleOp, without_positions_the_input_passes_unchanged)
{
    EXPECT_EQ(vdr_attr_getlong(engine(multi), gensym("inlet_count")), 4);
    EXPECT_EQ(inlet_count(multi), 4);
    ASSERT_NE(meshOf(multi), nullptr);
    EXPECT_EQ(meshOf(multi)->pmpMesh().n_vertices(), 8u);
}

TEST_F(MultipleOp, a_two_dimensional_position_matrix_places_a_copy_per_cell_in_row_major_order)
{
    std::vector<float> cells;
    // Cell k holds x = 10k, so the place of a copy tells which cell it came from.
    for (int k = 0; k < 12; ++k)
        cells.insert(cells.end(), {float(10 * k), 0.0f, 0.0f});
    feed(1, matrixGeometry(floatMatrix({4, 3}, 3, cells)));
    frames(ctx, {multi});
    ASSERT_NE(meshOf(multi), nullptr);
    ASSERT_EQ(meshOf(multi)->pmpMesh().n_vertices(), 12u * 8);
    EXPECT_EQ(meshOf(multi)->pmpMesh().n_faces(), 12u * 6);
    // Vertex 0 of the cube is (−1, −1, −1), so copy 5 must have it at x = 49. If the second
    // dimension ran fastest, copy 5 would come from cell (1, 2), which is k = 9, and give 89.
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_EQ(vertex(k, 0), pmp::Point(float(10 * k) - 1, -1, -1)) << k;
}

// Char positions count as plain numbers: a stored 5 moves a copy by 5, not by 5 / 255. Rotation
// cells hold an angle in degrees followed by an axis.
TEST_F(MultipleOp, char_positions_are_resampled_to_float_and_rotation_and_scale_apply_per_copy)
{
    // Two char cells: (5, 0, 0) and (0, 7, 0).
    feed(1, matrixGeometry(floatMatrix({2}, 3, {5, 0, 0, 0, 7, 0}, "char")));
    // A quarter turn about z for both copies.
    feed(3, matrixGeometry(floatMatrix({2}, 4, {90, 0, 0, 1, 90, 0, 0, 1})));
    // One uniform factor for both copies: resampled from one cell.
    feed(2, matrixGeometry(floatMatrix({1}, 1, {2})));
    frames(ctx, {multi});
    ASSERT_NE(meshOf(multi), nullptr);
    ASSERT_EQ(meshOf(multi)->pmpMesh().n_vertices(), 16u);
    // Vertex 0 of the cube, (−1, −1, −1), turned to (1, −1, −1), doubled, moved.
    const pmp::Point expect[] = {{5 + 2, -2, -2}, {0 + 2, 7 - 2, -2}};
    // The order is turn and scale, then move: copy 0 ends at (7, −2, −2) and copy 1 at (2, 5, −2).
    // Scaling after the move would double the offset too and put copy 0 at x = 12.
    for (std::size_t c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(vertex(c, 0)[i], expect[c][i], 1e-5f) << c << " " << i;
}

TEST_F(MultipleOp, bad_inputs_are_posted_and_leave_the_output)
{
    // The last row sends the same three-plane matrix shape as the second, but as points, and
    // expects a different message: the kind of input is judged before its plane count.
    const struct {
        long inlet;
        std::vector<long> dims;
        long planes;
        bool points;
        const char *text;
    } rows[] = {
        {1, {2}, 2, false, "Position matrix must have at least 3 planes"},
        {3, {2}, 3, false, "Rotation matrix must have 4 planes"},
        {2, {2}, 2, false, "Scale matrix must have 1 or at least 3 planes"},
        {3, {2}, 3, true, "Rotation input must be a matrix"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        // The previous row's geometries are removed and a frame is run without them, so the output
        // is the plain cube again. That frame runs before the capture opens, so nothing it posts
        // can be mistaken for this row's message.
        for (GeomObject *g : inputs)
            vdr_object_free(g);
        inputs.clear();
        frames(ctx, {multi});
        // Without positions the cube simply passes through, so the rotation and scale rows first
        // get two valid positions.
        const bool positionsToo = r.inlet != 1;
        if (positionsToo)
            feed(1, matrixGeometry(floatMatrix({2}, 3, {0, 0, 0, 1, 1, 1})));
        // The factor 2 is the cell count of dims {2}. A row with other dims needs a matching size
        // here, because floatMatrix does not check it.
        std::vector<float> v(std::size_t(r.planes * 2), 1.0f);
        feed(r.inlet, matrixGeometry(floatMatrix(r.dims, r.planes, v), r.points));
        zov_test::console_capture console;
        frames(ctx, {multi});
        EXPECT_EQ(console.texts(), std::vector<std::string>{r.text});
        ASSERT_NE(meshOf(multi), nullptr);
        // 8 vertices mean the output from before the bad input was kept; two copies would have
        // given 16.
        EXPECT_EQ(meshOf(multi)->pmpMesh().n_vertices(), 8u);
    }
}

// The batch rules, by calling the operator as its interface does.
class ToMeshBatch : public GenerationOps {
protected:
    // No boxes or frames are involved. The operator finds its renderer through the "mesh"
    // attribute, which holds the renderer's name. The log belongs to the renderer and is read in
    // place, so it follows later builds and must not be used once TearDown has freed the renderer.
    void SetUp() override
    {
        op = vdr_object_new(gensym("vdr_geom_tomesh"), gensym("vdr_geom_tomesh"), nullptr, nullptr);
        ASSERT_NE(op, nullptr);
        renderer = vdr_object_new(gensym("vdr_gl_mesh"), nullptr);
        ASSERT_NE(renderer, nullptr);
        vdr_attr_setsym(op, gensym("mesh"), vdr_attr_getsym(renderer, gensym("name")));
        log = vidra_gl_mesh_log_of(renderer);
    }
    void TearDown() override
    {
        for (GeomObject *g : held)
            vdr_object_free(g);
        vdr_object_free(op);
        vdr_object_free(renderer);
    }
    // Adds one surface to the current batch. The attributes are cached before the call, so a
    // setting changed just before takes part. The operator is given only a name, so the geometry
    // is held until TearDown.
    void compute(const jgeom::Mesh &m)
    {
        auto *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
        g->op->setMesh(m);
        held.push_back(g);
        vdr_object_method(op, gensym("cache_attr_state"));
        vdr_object_method(op, gensym("compute"), g->attrs.name);
    }
    // The same for points, except that the attributes are not cached again here.
    void computePoints(std::vector<jc::Vec3> pts)
    {
        auto *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
        g->op->setPoints(jutil::GeomPoints::fromPoints(pts));
        held.push_back(g);
        vdr_object_method(op, gensym("compute"), g->attrs.name);
    }
    // Closes the batch: what was collected goes to the renderer in one build, and the next compute
    // begins a new batch.
    void output() { vdr_object_method(op, gensym("notify_output")); }

    void *op = nullptr, *renderer = nullptr;
    const vidra_gl_mesh_log *log = nullptr;
    std::vector<GeomObject *> held;
};

TEST_F(ToMeshBatch, two_surfaces_make_one_build_of_triangles)
{
    EXPECT_EQ(vdr_attr_getlong(op, gensym("geomoptype")), 3);
    // The answer comes back in a pointer: 1 for accepted, null for refused.
    EXPECT_EQ(vdr_object_method(op, gensym("accepts"), reinterpret_cast<void *>(3)), reinterpret_cast<void *>(1));
    EXPECT_EQ(vdr_object_method(op, gensym("accepts"), reinterpret_cast<void *>(8)), nullptr);
    compute(triangle(false));
    compute(triangle(false));
    output();
    ASSERT_EQ(log->builds, 1);
    EXPECT_EQ(log->count, 6);
    // Neither triangle has normals, yet the build does: auto_normals is left at its default, and
    // they are made. Two triangles of three corners give the count of 6.
    EXPECT_TRUE(log->hasNormals);
    EXPECT_FALSE(log->hasTexcoords);
    EXPECT_EQ(vdr_attr_getsym(renderer, gensym("draw_mode")), _vdr_sym_gl_triangles);
}

// The first geometry settles what the whole batch draws. One point and the triangle's three
// corners give 4 vertices in the order they were added, and the normals the triangle does have are
// dropped.
TEST_F(ToMeshBatch, a_batch_begun_by_points_draws_points_and_takes_only_positions_of_surfaces)
{
    computePoints({{1, 2, 3}});
    compute(triangle(true));
    output();
    ASSERT_EQ(log->builds, 1);
    EXPECT_EQ(log->count, 4);
    EXPECT_FALSE(log->hasNormals);
    EXPECT_EQ(log->positions, (std::vector<float>{1, 2, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(vdr_attr_getsym(renderer, gensym("draw_mode")), _vdr_sym_gl_points);
}

TEST_F(ToMeshBatch, normals_follow_the_first_surface_and_are_padded_for_points)
{
    // Set before the first compute of the batch, since compute caches the attributes.
    vdr_attr_setlong(op, gensym("auto_normals"), 0);
    compute(triangle(true));
    compute(triangle(false)); // no normals of its own: made anyway
    computePoints({{7, 7, 7}});
    output();
    ASSERT_EQ(log->count, 7);
    ASSERT_TRUE(log->hasNormals);
    // 3 + 3 + 1 vertices need 7 × 3 = 21 floats, because the arrays must stay the same length per
    // vertex. Floats 0 to 17 belong to the two triangles, and the last three are the zeros filled
    // in for the point.
    ASSERT_EQ(log->normals.size(), 21u);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(log->normals[3 * k + 2], 1.0f) << k;
    EXPECT_EQ(std::vector<float>(log->normals.end() - 3, log->normals.end()), (std::vector<float>{0, 0, 0}));

    // A new batch: a first surface without normals gets none with auto_normals 0.
    compute(triangle(false));
    output();
    // builds counts over the renderer's lifetime, while count describes the latest build only: 3,
    // with nothing carried over from the first batch.
    EXPECT_EQ(log->builds, 2);
    EXPECT_EQ(log->count, 3);
    EXPECT_FALSE(log->hasNormals);
}

TEST_F(ToMeshBatch, a_surface_without_faces_is_padded_to_the_positions)
{
    // Only the shape is set, so the default texture coordinates stay on and the batch begins with
    // a textured surface.
    jgeom::Mesh textured = jutil::GeomShape::genShape([] {
        jutil::GeomShapeAttr a;
        a.shape = gensym("cube");
        return a;
    }()).value();
    compute(textured);
    pmp::SurfaceMesh loose;
    loose.add_vertex({4, 4, 4});
    compute(jgeom::Mesh(loose));
    output();
    // The cube gives 36 corners and the loose vertex one more. At two floats each, texcoords has
    // 74 entries, and the loose vertex owns the last two, 72 and 73, filled with zero.
    ASSERT_EQ(log->count, 37);
    ASSERT_TRUE(log->hasTexcoords);
    ASSERT_EQ(log->texcoords.size(), 74u);
    EXPECT_EQ(log->texcoords[72], 0.0f);
    EXPECT_EQ(log->texcoords[73], 0.0f);
    EXPECT_EQ(log->normals.size(), 111u);
}

TEST_F(ToMeshBatch, a_surface_that_cannot_be_triangulated_is_posted_and_adds_nothing)
{
    jgeom::Mesh taken = triangle(false);
    // Triangulation adds a vertex property of this name itself. Having it there already makes that
    // step fail, although the triangle is otherwise fine.
    taken.pmpMesh().add_vertex_property<std::uint64_t>("v:index", 7);
    zov_test::console_capture console;
    compute(taken);
    // The failure is posted by compute, before any output is asked for.
    ASSERT_EQ(console.texts().size(), 1u);
    EXPECT_NE(console.texts()[0].find("Property v:index already exists."), std::string::npos) << console.texts()[0];
    compute(triangle(false));
    output();
    // Only the second triangle is in the build: the failed surface neither leaves vertices behind
    // nor spoils the batch.
    EXPECT_EQ(log->count, 3);
}

TEST_F(ToMeshBatch, an_output_without_renderer_still_starts_a_new_batch)
{
    vdr_attr_setsym(op, gensym("mesh"), gensym("gen_ops_no_such_renderer"));
    compute(triangle(false));
    output();
    EXPECT_EQ(log->builds, 0);
    vdr_attr_setsym(op, gensym("mesh"), vdr_attr_getsym(renderer, gensym("name")));
    compute(triangle(false));
    output();
    // 3 and not 6: the triangle collected while no renderer could be found was dropped by that
    // output, not kept for the next one.
    EXPECT_EQ(log->count, 3);
}

TEST_F(ToMeshBatch, mesh_without_argument_is_empty_and_marks_dirty_and_reset_reaches_the_renderer)
{
    vdr_object_method(op, gensym("notify_reset"));
    EXPECT_EQ(log->resets, 1);
    auto *i = jutil::geomInterfaceOf(op);
    // Cleared by hand so that the check below can only pass if setting the attribute marks the
    // operator dirty again.
    i->st->dirty = false;
    object_attr_setvalueof(op, gensym("mesh"), 0, nullptr);
    EXPECT_EQ(vdr_attr_getsym(op, gensym("mesh")), _vdr_sym_nothing);
    EXPECT_TRUE(i->st->dirty.load());
    // With no renderer named any more, the reset goes nowhere and the old renderer's count stays
    // at 1.
    vdr_object_method(op, gensym("notify_reset"));
    EXPECT_EQ(log->resets, 1);
}

} // namespace
