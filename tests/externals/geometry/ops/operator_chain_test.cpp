// Operator boxes in a patcher, driven by frames with and without the
// background task: a matrix in through the input operator, normals made,
// a matrix out; and the texts of refused kinds and failed computes.
#include "externals/geometry/box/vdr_geometry_box.h"
#include "externals/geometry/convert/geom_io_ops.h"
#include "externals/geometry/convert/to_matrix.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/ops/attribute_ops.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using jutil::GeomObject;

class OperatorChain : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::content_box_classes();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::vdr_geom_normgen_init();
        jutil::vdr_geom_texgen_init();
        jutil::vdr_geom_togeom_init();
        jutil::vdr_geom_tomatrix_init();
        jutil::zov_vdr_geometry_initclass();
    }

    t_object *box(const std::string &text)
    {
        t_symbol *hp = gensym("#P");
        void *was = hp->s_thing;
        hp->s_thing = p.patcher();
        t_dictionary *d =
            zov_test::box_dictionary({{"zovclass", "newobj"}, {"text", text}, {"patching_rect", "10 10 80 20"}});
        t_object *b = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        hp->s_thing = was;
        return b ? jbox_get_object(b) : nullptr;
    }
    static t_object *boxOf(t_object *o)
    {
        t_object *b = nullptr;
        object_obex_lookup(o, gensym("#B"), &b);
        return b ? b : o;
    }
    t_object *cord(t_object *src, t_object *dst)
    {
        t_atom av[5];
        atom_setobj(av, p.patcher());
        atom_setobj(av + 1, boxOf(src));
        atom_setlong(av + 2, 0);
        atom_setobj(av + 3, boxOf(dst));
        atom_setlong(av + 4, 0);
        return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
    }
    static void *engine(t_object *o) { return zov_vdr_obex_vdrob_get(o); }
    static GeomObject *output0(t_object *o) { return jutil::geomObjectOf(vdr_attr_getsym(engine(o), gensym("name"))); }
    void frame(t_symbol *ctx, std::vector<t_object *> ops)
    {
        vidra_frame(ctx);
        for (t_object *o : ops) {
            auto *i = jutil::geomInterfaceOf(engine(o));
            for (long n = 0; n < 10000000 && i->st->busy.load() != 0; ++n) {
                zov_test::pump_low_priority_queue();
                std::this_thread::yield();
            }
        }
        zov_test::pump_low_priority_queue();
    }
    static t_symbol *registeredTriangle()
    {
        t_vdr_matrix_info info;
        vdr_matrix_info_default(&info);
        info.type = gensym("float32");
        info.planecount = 3;
        info.dimcount = 1;
        info.dim[0] = 3;
        void *m = vdr_object_new(gensym("vdr_matrix"), &info);
        const float cells[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        void *data = nullptr;
        vdr_object_method(m, _vdr_sym_getdata, &data);
        std::memcpy(data, cells, sizeof cells);
        t_symbol *name = symbol_unique();
        vdr_object_register(m, name);
        return name;
    }

    zov_test::patcher_fixture p;
};

TEST_F(OperatorChain, a_matrix_becomes_a_surface_gets_normals_and_leaves_as_a_matrix)
{
    for (long async : {0, 1}) {
        SCOPED_TRACE(async);
        t_object *in = box("vdr.geom.togeom");
        t_object *norm = box("vdr.geom.normgen @type vertex");
        t_object *out = box("vdr.geom.tomatrix @auto_normals 0");
        ASSERT_NE(engine(in), nullptr);
        ASSERT_NE(engine(out), nullptr);
        vdr_attr_setlong(engine(in), gensym("async"), async);
        t_object *c1 = cord(in, norm), *c2 = cord(norm, out);
        t_symbol *m = registeredTriangle();
        t_atom a;
        atom_setsym(&a, m);
        typedmess(in, gensym("vdr_matrix"), 1, &a);
        zov_test::pump_low_priority_queue();
        t_symbol *ctx = gensym(async ? "geom_chain_async" : "geom_chain_sync");
        vidra_set_implicit_drawto(p.patcher(), ctx);
        frame(ctx, {in, norm, out});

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

        object_free(c2);
        object_free(c1);
        for (t_object *o : {out, norm, in})
            object_free(boxOf(o));
        vdr_object_free(vdr_object_findregistered(m));
    }
}

TEST_F(OperatorChain, refused_kinds_and_failed_computes_are_posted)
{
    t_object *in = box("vdr.geom.togeom @type matrix");
    t_object *norm = box("vdr.geom.normgen");
    t_object *tex = box("vdr.geom.texgen @type cubic");
    t_object *c1 = cord(in, norm);
    t_symbol *m = registeredTriangle();
    t_atom a;
    atom_setsym(&a, m);
    typedmess(in, gensym("vdr_matrix"), 1, &a);
    zov_test::pump_low_priority_queue();
    vidra_set_implicit_drawto(p.patcher(), gensym("geom_chain_err"));
    zov_test::console_capture console;
    frame(gensym("geom_chain_err"), {in, norm});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"geom kind none not accepted by vdr_geom_normgen"});

    console.clear();
    GeomObject *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
    pmp::SurfaceMesh s;
    s.add_triangle(s.add_vertex({0, 0, 0}), s.add_vertex({1, 0, 0}), s.add_vertex({0, 1, 0}));
    g->op->setMesh(jgeom::Mesh(s));
    atom_setsym(&a, g->attrs.name);
    typedmess(tex, gensym("vdr_geometry"), 1, &a);
    zov_test::pump_low_priority_queue();
    frame(gensym("geom_chain_err"), {tex});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Unknown texgen type 'cubic'"});

    object_free(c1);
    for (t_object *o : {tex, norm, in})
        object_free(boxOf(o));
    vdr_object_free(g);
    vdr_object_free(vdr_object_findregistered(m));
}

} // namespace
