// The geometry boxes in a patcher, over test operators registered under the
// subclasses' engine names: inlets, routing, cords, errors, and passes run
// by frames of the patcher's context with and without the background task.
#include "externals/geometry/box/vdr_geometry_box.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/value/geom_op.h"
#include "tests/externals/geometry/geometry_patcher.h"
#include "tests/externals/geometry/shift_op.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using jutil::GeomObject;
using jutil::VdrGeom;
using zov_test::box_dictionary;
using zov_test::patcher_fixture;
using zov_test::shift_computes;
using zov_test::shift_order;

// Runs the geometry boxes end to end: test operators are registered as engine classes, boxes are
// made from text in a patcher, and cords and messages feed them. Results are read back from the
// engine object behind each box. A pass is started by vidra_frame on a named context, while
// message handling and cord removal wait for the low-priority queue, so tests send, pump, run a
// frame and only then check. The shift operator reports its work in shift_computes and
// shift_order, globals shared by all tests and reset before each one.
class MatrixOutOp : public jutil::GeomOp<MatrixOutOp, jutil::NoGeomOpAttrs> {
public:
    using GeomOp::GeomOp;
    jutil::GeomKind acceptedKinds() const override { return jutil::geom_kind::surface; }
};

struct MeshOutAttrs {
    // Holds the name of the renderer mesh the output is joined to. A cord fills it and deleting
    // the cord sets it back to the engine's "nothing" symbol.
    t_symbol *mesh = nullptr;
};

class MeshOutOp : public jutil::GeomOp<MeshOutOp, MeshOutAttrs> {
public:
    using GeomOp::GeomOp;
    jutil::GeomKind acceptedKinds() const override { return jutil::geom_kind::surface; }
};

// Registered as "getouttype" for the tomatrix class alone. The cord test expects that class's
// cords into an ordinary box to stay, where those of normgen are removed.
void *matrixOutType(void *) { return gensym("vdr_matrix"); }

jgeom::Mesh triangle()
{
    // Vertex 0 lies at the origin, so after a chain of shifts its x equals the sum of the shifts.
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({0, 1, 0});
    s.add_face({a, b, c});
    return jgeom::Mesh(s);
}

float firstX(GeomObject *g)
{
    jgeom::Mesh *m = g->op->tryGetMesh();
    // -1000 marks a geometry that holds no mesh. It lies far from the values the tests expect (0,
    // 1, 11 and 12), so a lost mesh can't pass for a result.
    return m ? m->pmpMesh().position(pmp::Vertex(0))[0] : -1000.0f;
}

class GeometryBox : public ::testing::Test, public zov_test::geometry_patcher {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::content_box_classes();
        vidra_init();
        jutil::vdr_geom_interface_init();
        // Surfaces only: a point set is refused.
        void *c = zov_test::shiftOpClassNew("vdr_geom_normgen");
        vdr_class_register(c);
        c = jutil::geomOpClassNew<MeshOutOp, MeshOutAttrs>("vdr_geom_tomesh");
        // The engine reads and writes the attribute at a byte offset, so the field's offset inside
        // the attribute record is converted to one inside the whole wrapper.
        vdr_class_addattr(c, jutil::offsetAttr("mesh", "symbol", jutil::kGeomAttrFlags, nullptr, nullptr,
                                               jutil::attrOffset<MeshOutOp::Wrapper>(offsetof(MeshOutAttrs, mesh))));
        vdr_class_register(c);
        c = jutil::geomOpClassNew<MatrixOutOp, jutil::NoGeomOpAttrs>("vdr_geom_tomatrix");
        vdr_class_addmethod(c, jutil::toMethod(matrixOutType), "getouttype", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
        // The box classes are set up after the three operators have been registered under the
        // engine names that the subclasses use.
        jutil::zov_vdr_geometry_initclass();
        // An ordinary box that is no geometry box, for cords that should be refused or left alone.
        zov_test::test_box_class("tgeomsink", 0, 1, 0);
    }
    void SetUp() override
    {
        shift_computes = 0;
        shift_order.clear();
    }

    static GeomObject *output0(t_object *o)
    {
        // The operator's "name" attribute is also the name of its output geometry, so the output
        // is found by looking that name up. The result can be null.
        return jutil::geomObjectOf(vdr_attr_getsym(engine(o), gensym("name")));
    }
    // Frames until the background pass and its completion ran; no sleeps.
    void frameAndWait(t_symbol *ctx, void *op)
    {
        vidra_frame(ctx);
        auto *i = jutil::geomInterfaceOf(op);
        // The count bounds the wait, so a pass that never finishes ends in a failed check in the
        // caller rather than a hang.
        for (long n = 0; n < 10000000 && i->st->busy.load() != 0; ++n) {
            zov_test::pump_low_priority_queue();
            std::this_thread::yield();
        }
        // Takes what was queued after the last pump in the loop. When busy is already zero on
        // entry, as it can be without the background task, this is the only pump.
        zov_test::pump_low_priority_queue();
    }

};

TEST_F(GeometryBox, subclasses_are_registered_in_order_and_the_matrix_one_cannot_be_made)
{
    // The loop runs to the library's own count and indexes this array, so a new subclass needs its
    // name here at the same position.
    const char *names[] = {"vdr.geom.matrix", "vdr.geom.shape", "vdr.geom.multiple", "vdr.geom.distribute",
                           "vdr.geom.todict", "vdr.geom.tomatrix", "vdr.geom.togeom", "vdr.geom.tomesh",
                           "vdr.geom.normgen", "vdr.geom.texgen", "vdr.geom.prop", "vdr.geom.xform", "vdr.geom.thru",
                           "vdr.geom.join", "vdr.geom.subdivide", "vdr.geom.decimate", "vdr.geom.smooth",
                           "vdr.geom.remesh", "vdr.geom.waves", "vdr.geom.twist", "vdr.geom.dimples",
                           "vdr.geom.normalize", "vdr.geom.displace", "vdr.geom.crop", "vdr.geom.close"};
    for (int i = 0; i < jutil::kGeometrySubclassCount; ++i) {
        EXPECT_STREQ(jutil::SUBCLASS_NAMES[i], names[i]);
        EXPECT_NE(class_findbyname(gensym("box"), gensym(names[i])), nullptr) << names[i];
    }
    zov_test::console_capture console;
    // Being registered isn't enough: the class was found in the loop, yet a box of it has no
    // engine object behind it.
    EXPECT_EQ(zov_vdr_box_vdrob(box("vdr.geom.matrix")), nullptr);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "vdr.geometry: could not allocate object"), texts.end());
}

TEST_F(GeometryBox, the_first_integer_argument_gives_the_inlets)
{
    // The argument is held between 1 and 9: 0 gives 1 inlet and 12 gives 9. The plain vdr.geometry
    // box ignores it, so 4 still gives 1.
    const struct {
        const char *text;
        long inlets;
    } rows[] = {{"vdr.geom.normgen", 1}, {"vdr.geom.normgen 0", 1}, {"vdr.geom.normgen 1", 1},
                {"vdr.geom.normgen 3", 3}, {"vdr.geom.normgen 12", 9}, {"vdr.geometry 4", 1}};
    for (const auto &r : rows) {
        t_object *o = box(r.text);
        ASSERT_NE(o, nullptr) << r.text;
        EXPECT_EQ(inlet_count(o), r.inlets) << r.text;
    }
}

TEST_F(GeometryBox, messages_reach_the_operator_with_their_inlet_and_assist_texts_come_from_it)
{
    // The 3 before the attribute sets the inlets, numbered 0 to 2, while @by is passed on to the
    // operator.
    t_object *op = box("vdr.geom.normgen 3 @by 2.5");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(vdr_attr_getfloat(engine(op), gensym("by")), 2.5);
    GeomObject *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
    g->op->setMesh(triangle());
    // Sent to the last of the three inlets, which the operator must then report as its active one.
    send(op, 2, "vdr_geometry", g->attrs.name);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(vdr_attr_getlong(engine(op), gensym("active_inlet")), 2);

    char text[512];
    // The first number picks the side, 1 for inlets and 2 for outlets, and the second is the index
    // on that side. The method writes its answer into the buffer.
    object_method(op, gensym("assist"), nullptr, (void *)1, (void *)0, text);
    EXPECT_STREQ(text, "geometry input");
    object_method(op, gensym("assist"), nullptr, (void *)2, (void *)0, text);
    EXPECT_STREQ(text, "geometry output");
    object_method(op, gensym("assist"), nullptr, (void *)2, (void *)1, text);
    EXPECT_STREQ(text, "dumpout");
    t_object *plain = box("vdr.geometry");
    object_method(plain, gensym("assist"), nullptr, (void *)1, (void *)0, text);
    EXPECT_STREQ(text, "geometry input and other messages");
    vdr_object_free(g);
}

TEST_F(GeometryBox, a_plain_box_copies_a_named_geometry_and_refuses_other_names)
{
    t_object *plain = box("vdr.geometry");
    GeomObject *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
    g->op->setMesh(triangle());
    send(plain, 0, "vdr_geometry", g->attrs.name);
    zov_test::pump_low_priority_queue();
    GeomObject *held = output0(plain);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held->op->tryGetMesh(), nullptr);

    zov_test::console_capture console;
    send(plain, 0, "vdr_geometry", gensym("geom_box_test_nothing"));
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(console.texts(), std::vector<std::string>{"error retrieving vdr_geometry geom_box_test_nothing"});
    vdr_object_free(g);
}

TEST_F(GeometryBox, a_chain_computes_once_per_frame_in_order_with_and_without_the_background_task)
{
    for (long async : {0, 1}) {
        SCOPED_TRACE(async);
        // SetUp runs once per test, not once per round, so the second round has to reset the
        // counters itself.
        shift_computes = 0;
        shift_order.clear();
        t_object *a = box("vdr.geom.normgen @by 1");
        t_object *b = box("vdr.geom.normgen @by 10");
        ASSERT_NE(a, nullptr);
        vdr_attr_setlong(engine(a), gensym("async"), async);
        // Set through one operator and read through the other: the switch is common to both.
        EXPECT_EQ(vdr_attr_getlong(engine(b), gensym("async")), async);
        t_object *line = cord(a, 0, b, 0);
        ASSERT_NE(line, nullptr);
        GeomObject *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
        g->op->setMesh(triangle());
        send(a, 0, "vdr_geometry", g->attrs.name);
        zov_test::pump_low_priority_queue();

        // No context yet: frames reach nobody.
        t_symbol *ctx = gensym(async ? "geom_box_ctx_async" : "geom_box_ctx_sync");
        vidra_frame(ctx);
        EXPECT_EQ(shift_computes.load(), 0);
        // Ties the patcher to the context. The frame before this computed nothing, and the next
        // one reaches both operators.
        vidra_set_implicit_drawto(p.patcher(), ctx);

        // Waits on the tail of the chain, whose result depends on the head having finished.
        frameAndWait(ctx, engine(b));
        EXPECT_EQ(shift_order, (std::vector<std::string>{std::to_string(1.0), std::to_string(10.0)}));
        EXPECT_EQ(firstX(output0(a)), 1.0f);
        // 0 + 1 + 10: the second operator starts from the output of the first, not from the
        // original mesh.
        EXPECT_EQ(firstX(output0(b)), 11.0f);
        // The source keeps its own vertex, so the operators shift a copy.
        EXPECT_EQ(firstX(g), 0.0f);

        // Nothing changed: nothing computes. (A geometry that arrived by
        // message stays dirty until someone cleans it.)
        g->op->markClean();
        frameAndWait(ctx, engine(b));
        // Still the 2 from the first frame, one per operator.
        EXPECT_EQ(shift_computes.load(), 2);

        // A change at the head recomputes the whole chain in the next frame.
        vdr_attr_setfloat(engine(a), gensym("by"), 2);
        frameAndWait(ctx, engine(b));
        // Both operators ran again, 2 + 2, although only the head's attribute changed. The new x
        // is 0 + 2 + 10 = 12.
        EXPECT_EQ(shift_computes.load(), 4);
        EXPECT_EQ(firstX(output0(b)), 12.0f);

        // Both rounds share the patcher of this test, so the cord, the boxes and the source are
        // freed by hand before the next round.
        object_free(line);
        object_free(boxOf(b));
        object_free(boxOf(a));
        vdr_object_free(g);
    }
}

TEST_F(GeometryBox, compute_errors_and_refused_kinds_are_posted_as_text)
{
    t_object *a = box("vdr.geom.normgen @by -1");
    // The switch is shared between operators, so it is set here rather than taken from whichever
    // test ran before. Without the background task the pass ends inside vidra_frame, and the
    // console can be read straight after it.
    vdr_attr_setlong(engine(a), gensym("async"), 0);
    GeomObject *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
    g->op->setMesh(triangle());
    send(a, 0, "vdr_geometry", g->attrs.name);
    zov_test::pump_low_priority_queue();
    vidra_set_implicit_drawto(p.patcher(), gensym("geom_box_ctx_err"));
    zov_test::console_capture console;
    vidra_frame(gensym("geom_box_ctx_err"));
    // The percent sign is deliberate: the text must arrive unchanged, which it would not if it
    // were used as a format string.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"100% bad"});
    // 0 rather than -1000: the output does hold a mesh, with its vertex unshifted.
    EXPECT_EQ(firstX(output0(a)), 0.0f);

    // Points are no surface: refused before compute.
    console.clear();
    jc::Vec3 pts[] = {{0, 0, 0}};
    g->op->setPoints(jutil::GeomPoints::fromPoints(pts));
    vidra_frame(gensym("geom_box_ctx_err"));
    // This is the only line. With @by at -1 a compute would have posted its own error as well.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"geom kind points not accepted by vdr_geom_normgen"});
    vdr_object_free(g);
}

TEST_F(GeometryBox, unsupported_cords_are_removed_later_and_matrix_cords_stay)
{
    t_object *a = box("vdr.geom.normgen");
    t_object *m = box("vdr.geom.tomatrix");
    t_object *sink = &p.make("tgeomsink")->b_ob;
    ASSERT_NE(sink, nullptr);
    zov_test::console_capture console;
    t_object *bad = cord(a, 0, sink, 0);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"unsupported geometry connection"});
    auto *ga = reinterpret_cast<jutil::GeometryBox *>(a);
    // The refusal only marks the box. The cord is still in the patcher until the queue runs, and
    // after that bad must not be used.
    EXPECT_EQ(ga->unplugging, 1);
    EXPECT_EQ(jpatcher_get_firstline(p.patcher()), bad);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(ga->unplugging, 0);
    EXPECT_EQ(jpatcher_get_firstline(p.patcher()), nullptr);

    console.clear();
    t_object *good = cord(m, 0, sink, 0);
    // Outlet 1 is the dumpout, which carries no geometry, so its cord is not held to the geometry
    // rule.
    t_object *dump = cord(a, 1, sink, 0);
    zov_test::pump_low_priority_queue();
    EXPECT_TRUE(console.texts().empty());
    object_free(good);
    object_free(dump);
}

TEST_F(GeometryBox, cords_between_operators_connect_the_destination_inlet_until_deleted)
{
    t_object *a = box("vdr.geom.normgen");
    t_object *b = box("vdr.geom.normgen 2");
    t_object *line = cord(a, 0, b, 1);
    ASSERT_NE(line, nullptr);
    auto *ib = jutil::geomInterfaceOf(engine(b));
    t_symbol *aname = vdr_attr_getsym(engine(a), gensym("name"));
    // The sources are kept per inlet and by name: the cord into inlet 1 adds one entry there and
    // leaves inlet 0 empty.
    ASSERT_EQ(ib->st->sources[1].size(), 1u);
    EXPECT_EQ(ib->st->sources[1][0].first, aname);
    EXPECT_TRUE(ib->st->sources[0].empty());
    object_free(line);
    EXPECT_TRUE(ib->st->sources[1].empty());

    // From a plain box nothing is connected.
    t_object *plain = box("vdr.geometry");
    t_object *fromPlain = cord(plain, 0, b, 0);
    EXPECT_TRUE(ib->st->sources[0].empty());
    object_free(fromPlain);
}

// A stand-in for the renderer's mesh box: a wrapping box over a named
// engine object.
struct t_fakemesh {
    t_object ob;
    // The wrapping calls find this field through the offset given to zov_vdr_class_obex_setup.
    t_zov_vdr_obex obex;
};

void *fakeMeshNew(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_fakemesh *>(zov_vdr_object_alloc(class_findbyname(gensym("box"), gensym("vdr.gl.mesh"))));
    // The test needs nothing more from the engine object than a "name" to compare with, and a
    // geometry has one.
    zov_vdr_obex_vdrob_set(x, vdr_object_new(gensym("vdr_geometry")));
    return x;
}

void fakeMeshFree(t_fakemesh *x)
{
    // The engine object goes first, because its pointer is read out of the record that the next
    // call takes down.
    vdr_object_free(zov_vdr_obex_vdrob_get(x));
    zov_vdr_object_free(x);
}

TEST_F(GeometryBox, the_mesh_output_names_the_renderer_mesh_it_is_joined_to)
{
    // A registered class outlives the test, so a repeated run finds it and skips the registration.
    if (!class_findbyname(gensym("box"), gensym("vdr.gl.mesh"))) {
        t_class *c = class_new("vdr.gl.mesh", jutil::toMethod(fakeMeshNew), jutil::toMethod(fakeMeshFree),
                               sizeof(t_fakemesh), nullptr, ATOM_VARARGS, 0);
        zov_vdr_class_obex_setup(c, offsetof(t_fakemesh, obex));
        zov_vdr_class_wrap_standard(c, vdr_class_findbyname(gensym("vdr_geometry")), 0);
        // The geometry outlet is exact: its receivers answer "vdr_geometry".
        class_addmethod(c, jutil::toMethod(+[](t_fakemesh *, t_symbol *, long, t_atom *) {}), "vdr_geometry",
                        ATOM_VARARGS, 0);
        class_register(gensym("box"), c);
    }
    t_object *m = box("vdr.geom.tomesh");
    t_object *mesh = box("vdr.gl.mesh");
    ASSERT_NE(zov_vdr_box_vdrob(mesh), nullptr);
    zov_test::console_capture console;
    t_object *line = cord(m, 0, mesh, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(vdr_attr_getsym(engine(m), gensym("mesh")), vdr_attr_getsym(zov_vdr_box_vdrob(mesh), gensym("name")));
    object_free(line);
    // Deleting the cord must also clear the name, or the operator would go on naming a mesh it is
    // no longer joined to.
    EXPECT_EQ(vdr_attr_getsym(engine(m), gensym("mesh")), _vdr_sym_nothing);
    EXPECT_TRUE(console.texts().empty());
}

TEST_F(GeometryBox, the_mesh_output_accepts_only_the_renderer_mesh)
{
    t_object *m = box("vdr.geom.tomesh");
    t_object *sink = &p.make("tgeomsink")->b_ob;
    zov_test::console_capture console;
    t_object *line = cord(m, 0, sink, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"only connections to vdr.gl.mesh are supported"});
    // Unlike the refused normgen cord, this one does not set the box's unplugging mark, yet it too
    // is gone once the queue has run.
    EXPECT_EQ(reinterpret_cast<jutil::GeometryBox *>(m)->unplugging, 0);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(jpatcher_get_firstline(p.patcher()), nullptr);
}

} // namespace
