// A surface out as a matrix, back in as a surface and out again, through
// boxes and cords: the matrix the input operator receives is the output
// operator's wrapper, and the second matrix must equal the first.
#include "externals/geometry/box/vdr_geometry_box.h"
#include "externals/geometry/convert/geom_io_ops.h"
#include "externals/geometry/convert/to_matrix.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/mesh/shapes.h"
#include "tests/externals/geometry/geometry_patcher.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using jutil::GeomObject;
using ToMatrixWrapper = jutil::VdrObjectWrapper<jutil::ToMatrix, jutil::ToMatrixAttrs>;

// The fixture adds registration and two matrix readers to geometry_patcher, whose helpers build
// the patch and drive its frames. Matrices are read straight from the operators' engines, so no
// extra box is needed to catch the output.
class MatrixRoundTrip : public ::testing::Test, public zov_test::geometry_patcher {
protected:
    static void SetUpTestSuite()
    {
        zov_test::geometry_classes_once([] {
            jutil::vdr_geom_togeom_init();
            jutil::vdr_geom_tomatrix_init();
            jutil::zov_vdr_geometry_initclass();
        });
    }

    static void *joined(t_object *out)
    {
        // The static_cast is unchecked, so out must be a box whose engine is the tomatrix
        // operator; passing the togeom box would misread memory. Without an output wrapper the
        // result is null, which snapshot accepts.
        void *w = static_cast<ToMatrixWrapper *>(engine(out))->op->outputWrapper();
        return w ? vdr_object_method(w, _vdr_sym_getmatrix) : nullptr;
    }
    struct Snapshot {
        t_vdr_matrix_info info{};
        std::vector<float> cells;
    };
    static Snapshot snapshot(void *m)
    {
        Snapshot s;
        // A null matrix gives zeroed info and no cells, so a chain that produced nothing fails at
        // the dim[0] check and not on a null pointer.
        if (!m)
            return s;
        vdr_object_method(m, _vdr_sym_getinfo, &s.info);
        char *data = nullptr;
        vdr_object_method(m, _vdr_sym_getdata, &data);
        if (!data || s.info.dimcount < 1)
            return s;
        // Steps through dimension 0 by its byte stride, so padding between cells never enters the
        // comparison. Cells are read as floats whatever info.type says; 6 cells of 8 planes give
        // 48 values.
        for (long k = 0; k < s.info.dim[0]; ++k) {
            const float *cell = reinterpret_cast<const float *>(data + k * s.info.dimstride[0]);
            s.cells.insert(s.cells.end(), cell, cell + s.info.planecount);
        }
        return s;
    }
};

TEST_F(MatrixRoundTrip, a_cube_out_in_and_out_again_gives_the_same_matrix)
{
    const struct {
        const char *out, *in;
        bool texCoords;
    } cases[] = {
        {"vdr.geom.tomatrix", "vdr.geom.togeom", true},
        {"vdr.geom.tomatrix @auto_normals 0", "vdr.geom.togeom", true},
        {"vdr.geom.tomatrix @auto_normals 0", "vdr.geom.togeom", false},
        {"vdr.geom.tomatrix @mode points", "vdr.geom.togeom @type points", false},
        {"vdr.geom.tomatrix", "vdr.geom.togeom @type matrix", true},
    };
    for (long async : {0, 1}) {
        // Boxes, cords and cube are built anew for each case, so no matrix from an earlier case
        // can satisfy a later one.
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.out) + " / " + c.in + (c.texCoords ? " / tex" : "") + (async ? " / async" : ""));
            t_object *first = box(c.out);
            t_object *in = box(c.in);
            t_object *second = box(c.out);
            ASSERT_NE(engine(first), nullptr);
            ASSERT_NE(engine(in), nullptr);
            ASSERT_NE(engine(second), nullptr);
            // Only the first operator is switched; the second keeps its default in both passes of
            // the outer loop.
            vdr_attr_setlong(engine(first), gensym("async"), async);
            t_object *c1 = geometry_patcher::cord(first, 0, in, 0);
            t_object *c2 = geometry_patcher::cord(in, 0, second, 0);

            auto *cube = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
            cube->op->setMesh(jgeom::cube(c.texCoords));
            t_symbol *ctx = gensym("geom_round_trip");
            vidra_set_implicit_drawto(p.patcher(), ctx);
            zov_test::console_capture console;
            // The geometry travels by its registered name, so the cube must stay alive until the
            // frames have run; it is freed last.
            send(first, 0, "vdr_geometry", cube->attrs.name);
            // Queued work is run before the frames are drawn, so that anything the send deferred
            // is done by then.
            zov_test::pump_low_priority_queue();
            // The first operator announces its matrix after its pass; the input
            // operator converts it on the next frame, the second operator after it.
            frames(ctx, {first, in, second}, 3);

            const Snapshot a = snapshot(joined(first)), b = snapshot(joined(second));
            // Two empty snapshots would compare equal, so this check keeps a chain that converted
            // nothing from passing.
            ASSERT_GT(a.info.dim[0], 0);
            EXPECT_EQ(b.info.type, a.info.type);
            EXPECT_EQ(b.info.dimcount, a.info.dimcount);
            EXPECT_EQ(b.info.dim[0], a.info.dim[0]);
            EXPECT_EQ(b.info.dim[1], a.info.dim[1]);
            EXPECT_EQ(b.info.planecount, a.info.planecount);
            // Fatal on purpose: the loop below indexes both vectors by the size of the first.
            ASSERT_EQ(b.cells.size(), a.cells.size());
            for (size_t i = 0; i < a.cells.size(); ++i)
                EXPECT_NEAR(b.cells[i], a.cells[i], 1e-6) << "cell " << i / size_t(a.info.planecount) << " plane "
                                                          << i % size_t(a.info.planecount);
            EXPECT_EQ(console.texts(), std::vector<std::string>{});

            // Cords are freed before the boxes they join.
            object_free(c2);
            object_free(c1);
            for (t_object *o : {second, in, first})
                object_free(boxOf(o));
            vdr_object_free(cube);
        }
    }
}

} // namespace
