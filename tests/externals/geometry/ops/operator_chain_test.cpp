// Operator boxes in a patcher, driven by frames with and without the
// background task: a matrix in through the input operator, normals made,
// a transform, a matrix out; and the texts of refused kinds and failed
// computes.
#include "externals/geometry/box/vdr_geometry_box.h"
#include "externals/geometry/convert/geom_io_ops.h"
#include "externals/geometry/convert/to_matrix.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/ops/attribute_ops.h"
#include "tests/externals/geometry/geometry_patcher.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using jutil::GeomObject;

// The helpers below fix the wiring these tests share: first outlet to first inlet, and a
// three-cell float matrix as the source of the geometry.
class OperatorChain : public ::testing::Test, public zov_test::geometry_patcher {
protected:
    static void SetUpTestSuite()
    {
        zov_test::geometry_classes_once([] {
            jutil::vdr_geom_normgen_init();
            jutil::vdr_geom_texgen_init();
            jutil::vdr_geom_xform_init();
            jutil::vdr_geom_togeom_init();
            jutil::vdr_geom_tomatrix_init();
            jutil::zov_vdr_geometry_initclass();
        });
    }

    // Hides the base's four-argument cord, which is why the call has to be qualified.
    t_object *cord(t_object *src, t_object *dst) { return geometry_patcher::cord(src, 0, dst, 0); }
    // Finds the geometry through the engine's name attribute, the same name a downstream operator
    // would be given.
    static GeomObject *output0(t_object *o) { return jutil::geomObjectOf(vdr_attr_getsym(engine(o), gensym("name"))); }
    void frame(t_symbol *ctx, std::vector<t_object *> ops) { frames(ctx, ops); }
    // Returns the registered name, not the matrix. The caller has to look the matrix up by that
    // name and free it at the end.
    static t_symbol *registeredTriangle(const float (&cells)[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0})
    {
        t_vdr_matrix_info info;
        vdr_matrix_info_default(&info);
        info.type = gensym("float32");
        info.planecount = 3;
        info.dimcount = 1;
        // Three cells of three float32 planes take 3 x 3 x 4 = 36 bytes, the size of the cells
        // array copied below. A change to the type, planes or length here must change that array
        // too.
        info.dim[0] = 3;
        void *m = vdr_object_new(gensym("vdr_matrix"), &info);
        void *data = nullptr;
        vdr_object_method(m, _vdr_sym_getdata, &data);
        // cells is a reference to an array, so sizeof gives all 36 bytes and not the size of a
        // pointer.
        std::memcpy(data, cells, sizeof cells);
        // A fresh name for each matrix keeps the sync and async passes from finding each other's
        // input.
        t_symbol *name = symbol_unique();
        vdr_object_register(m, name);
        return name;
    }
    // The registered matrix m into the input operator, whose patcher then
    // draws to ctx.
    void feed(t_object *in, t_symbol *m, t_symbol *ctx)
    {
        send(in, 0, "vdr_matrix", m);
        zov_test::pump_low_priority_queue();
        vidra_set_implicit_drawto(p.patcher(), ctx);
    }
    // Cell k, planes 0 to count − 1, of the matrix the output operator made.
    static std::vector<float> outputCell(t_object *out, long k, long first, long count)
    {
        // The cast is unchecked, so out must be a box of the matrix output operator.
        auto *op = static_cast<jutil::VdrObjectWrapper<jutil::ToMatrix, jutil::ToMatrixAttrs> *>(engine(out))->op;
        // Without an output there is nothing to read. The empty result makes the caller's size
        // check fail instead of reading through null.
        if (!op->outputWrapper())
            return {};
        void *joined = vdr_object_method(op->outputWrapper(), _vdr_sym_getmatrix);
        t_vdr_matrix_info info{};
        vdr_object_method(joined, _vdr_sym_getinfo, &info);
        char *data = nullptr;
        vdr_object_method(joined, _vdr_sym_getdata, &data);
        // Rejects a cell or plane range beyond the matrix: with 8 planes, first 5 and count 3 just
        // fit, while first 6 would not.
        if (!data || k >= info.dim[0] || first + count > info.planecount)
            return {};
        // dimstride counts bytes, so the offset is added to the char pointer before the cast to
        // float.
        const float *cell = reinterpret_cast<const float *>(data + k * info.dimstride[0]);
        return std::vector<float>(cell + first, cell + first + count);
    }
};

TEST_F(OperatorChain, a_matrix_becomes_a_surface_gets_normals_and_leaves_as_a_matrix)
{
    // Both passes must give the same result, whether or not the input operator computes in the
    // background.
    for (long async : {0, 1}) {
        SCOPED_TRACE(async);
        t_object *in = box("vdr.geom.togeom");
        t_object *norm = box("vdr.geom.normgen @type vertex");
        // With auto_normals off the output operator makes no normals itself, so those in the
        // matrix must have come down the chain from normgen.
        t_object *out = box("vdr.geom.tomatrix @auto_normals 0");
        ASSERT_NE(engine(in), nullptr);
        ASSERT_NE(engine(out), nullptr);
        vdr_attr_setlong(engine(in), gensym("async"), async);
        t_object *c1 = cord(in, norm), *c2 = cord(norm, out);
        t_symbol *m = registeredTriangle();
        // Each pass draws to its own context, so its frames do not drive boxes tied to the
        // other's.
        t_symbol *ctx = gensym(async ? "geom_chain_async" : "geom_chain_sync");
        feed(in, m, ctx);
        frame(ctx, {in, norm, out});

        // Looks at the middle of the chain first: if normals are missing here, normgen failed, and
        // not the copy into the matrix.
        jgeom::Mesh *mesh = output0(norm)->op->tryGetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->pmpMesh().has_vertex_property("v:normal"));
        auto *op = static_cast<jutil::VdrObjectWrapper<jutil::ToMatrix, jutil::ToMatrixAttrs> *>(engine(out))->op;
        ASSERT_NE(op->outputWrapper(), nullptr);
        void *joined = vdr_object_method(op->outputWrapper(), _vdr_sym_getmatrix);
        t_vdr_matrix_info info{};
        vdr_object_method(joined, _vdr_sym_getinfo, &info);
        EXPECT_EQ(info.dim[0], 3);
        EXPECT_EQ(info.planecount, 8); // stored normals are copied

        // Cords go before the boxes they join, and the matrix goes last, after the box that was
        // fed from it.
        object_free(c2);
        object_free(c1);
        for (t_object *o : {out, norm, in})
            object_free(boxOf(o));
        vdr_object_free(vdr_object_findregistered(m));
    }
}

TEST_F(OperatorChain, a_transform_moves_positions_not_normals_and_follows_its_node_set_through_the_box)
{
    for (long async : {0, 1}) {
        SCOPED_TRACE(async);
        t_object *in = box("vdr.geom.togeom");
        t_object *norm = box("vdr.geom.normgen @type vertex");
        t_object *xf = box("vdr.geom.xform @position 1 2 3 @rotatexyz 90 0 0");
        t_object *out = box("vdr.geom.tomatrix @auto_normals 0");
        ASSERT_NE(engine(xf), nullptr);
        vdr_attr_setlong(engine(in), gensym("async"), async);
        t_object *c1 = cord(in, norm), *c2 = cord(norm, xf), *c3 = cord(xf, out);
        // In the xz plane: its normal (0, −1, 0) would turn to (0, 0, −1).
        t_symbol *m = registeredTriangle({0, 0, 0, 1, 0, 0, 0, 0, 1});
        t_symbol *ctx = gensym(async ? "geom_xform_async" : "geom_xform_sync");
        feed(in, m, ctx);
        // Capture starts once the boxes are made and fed, and lasts over both frames, so the empty
        // list expected at the end covers the recompute too.
        zov_test::console_capture console;
        frame(ctx, {in, norm, xf, out});

        // The ASSERT inside returns from this lambda only; the test goes on after a cell of the
        // wrong size. Planes 0 to 2 hold the position and 5 to 7 the normal.
        auto expectCells = [&](long first, const std::vector<std::vector<float>> &want, const char *what) {
            for (long k = 0; k < long(want.size()); ++k) {
                const std::vector<float> got = outputCell(out, k, first, 3);
                ASSERT_EQ(got.size(), 3u) << what << " " << k;
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_NEAR(got[i], want[size_t(k)][i], 1e-6) << what << " " << k << " plane " << first + long(i);
            }
        };
        // (x, y, z) turned about x to (x, −z, y), then moved by (1, 2, 3).
        expectCells(0, {{1, 2, 3}, {2, 2, 3}, {1, 1, 3}}, "corner");
        // The normal of these corners is (1, 0, 0) x (0, 0, 1) = (0, -1, 0), and it must arrive
        // just so although the positions were turned.
        expectCells(5, {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}, "normal");

        // The node's attributes set through the box make the chain compute again.
        t_atom a[3];
        for (int i = 0; i < 3; ++i)
            atom_setfloat(a + i, 0);
        // Sent to the box and not to its engine, so the test also covers the way from the box to
        // the node. Only position is zeroed; the rotation of 90 degrees stays.
        typedmess(xf, gensym("position"), 3, a);
        zov_test::pump_low_priority_queue();
        // No new matrix is sent before this frame, so changed cells can only come from the new
        // position.
        frame(ctx, {in, norm, xf, out});
        // The third corner (0, 0, 1) still turns to (0, -1, 0) but is no longer moved; before, it
        // was at (1, 1, 3).
        expectCells(0, {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}}, "turned corner");
        EXPECT_EQ(console.texts(), std::vector<std::string>{});

        object_free(c3);
        object_free(c2);
        object_free(c1);
        for (t_object *o : {out, xf, norm, in})
            object_free(boxOf(o));
        vdr_object_free(vdr_object_findregistered(m));
    }
}

TEST_F(OperatorChain, refused_kinds_and_failed_computes_are_posted)
{
    // With type matrix the input operator hands on no geometry kind the consumers take, which is
    // what the refusal texts call none.
    t_object *in = box("vdr.geom.togeom @type matrix");
    t_symbol *m = registeredTriangle();
    feed(in, m, gensym("geom_chain_err"));
    zov_test::console_capture console;
    const struct {
        const char *consumer, *text;
    } refusals[] = {{"vdr.geom.normgen", "geom kind none not accepted by vdr_geom_normgen"},
                    {"vdr.geom.xform", "geom kind none not accepted by vdr_geom_xform"}};
    for (const auto &r : refusals) {
        // Cleared before the consumer is made, so its creation must post nothing either: the list
        // compared below holds one refusal and no other text.
        console.clear();
        t_object *consumer = box(r.consumer);
        t_object *c1 = cord(in, consumer);
        frame(gensym("geom_chain_err"), {in, consumer});
        EXPECT_EQ(console.texts(), std::vector<std::string>{r.text});
        // The input box is kept for the next row, so the cord and the consumer must go before
        // another consumer is attached.
        object_free(c1);
        object_free(boxOf(consumer));
    }

    t_object *tex = box("vdr.geom.texgen @type cubic");
    // The unknown type is given when the box is made, but the text is expected from the compute.
    // Clearing here leaves only what the frame posts.
    console.clear();
    GeomObject *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
    pmp::SurfaceMesh s;
    s.add_triangle(s.add_vertex({0, 0, 0}), s.add_vertex({1, 0, 0}), s.add_vertex({0, 1, 0}));
    // A mesh set directly on a geometry object stands in for an upstream operator, so the input is
    // valid and the type is the one thing wrong.
    g->op->setMesh(jgeom::Mesh(s));
    // Geometry travels by name: the box gets the symbol, and g must stay alive until the frame has
    // run.
    send(tex, 0, "vdr_geometry", g->attrs.name);
    zov_test::pump_low_priority_queue();
    frame(gensym("geom_chain_err"), {tex});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Unknown texgen type 'cubic'"});

    for (t_object *o : {tex, in})
        object_free(boxOf(o));
    vdr_object_free(g);
    vdr_object_free(vdr_object_findregistered(m));
}

} // namespace
