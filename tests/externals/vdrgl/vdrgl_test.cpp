// The renderer wrapper boxes in a patcher, over the matrix engine layer's
// stubs: inlets from arguments, input routing, and the names they bind on
// the objects their left outlet is patched to.
#include "vdrgl.h"

#include "platform/vidra/vidra_gl.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "tests/externals/geometry/geometry_patcher.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/jpatcher_api.h"
#include "zov/outlet.h"
#include "zov/preferences.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Stands in for the application object: only the preference is read.
struct t_fakeapp {
    t_object ob;
    t_symbol *glengine;
};

// Keeps every message its object receives, as text.
struct t_dumpsink {
    t_object ob;
};
std::vector<std::string> g_dumped;

void dumpAnything(t_dumpsink *, t_symbol *s, long ac, t_atom *av)
{
    std::string text = s->s_name;
    for (long i = 0; i < ac; ++i) {
        char buf[64];
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            std::snprintf(buf, sizeof buf, " %s", atom_getsym(av + i)->s_name);
        else
            std::snprintf(buf, sizeof buf, " %g", double(atom_getfloat(av + i)));
        text += buf;
    }
    g_dumped.push_back(text);
}

class VdrGl : public ::testing::Test, public zov_test::geometry_patcher {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::content_box_classes();
        vidra_init();
        vdr_gl_pbr_initclass();
        vdr_gl_tf_initclass();
        zov_test::test_box_class("tvdrglsink", 0, 1, 0);
        if (!gensym("zov")->s_thing) {
            t_class *c = class_new("tvdrglapp", nullptr, nullptr, sizeof(t_fakeapp), nullptr, 0);
            class_addattr(c, attr_offset_new("glengine", gensym("symbol"), 0, nullptr, nullptr,
                                             offsetof(t_fakeapp, glengine)));
            class_register(gensym("nobox"), c);
            auto *app = static_cast<t_fakeapp *>(object_alloc(c));
            app->glengine = gensym("gl2");
            gensym("zov")->s_thing = app;
        }
    }
    void SetUp() override { preferences_setsym("glengine", gensym("gl3")); }

    static std::string assist(t_object *o, long io, long index)
    {
        char text[512] = "";
        object_method(o, gensym("assist"), nullptr, reinterpret_cast<void *>(io), reinterpret_cast<void *>(index),
                      text);
        return text;
    }
};

TEST_F(VdrGl, the_material_needs_the_gl3_engine)
{
    preferences_setsym("glengine", gensym("gl2"));
    zov_test::console_capture console;
    EXPECT_EQ(zov_vdr_box_vdrob(box("vdr.gl.pbr")), nullptr);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "vdr.gl.pbr only supported in glcore engine, using vdr.gl.material instead"),
              texts.end());
}

TEST_F(VdrGl, material_inputs_reach_the_engine_with_their_inlet)
{
    t_object *m = box("vdr.gl.pbr ctx1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(inlet_count(m), 8);
    void *ob = engine(m);
    EXPECT_EQ(vdr_attr_getsym(ob, gensym("drawto")), gensym("ctx1"));
    send(m, 3, "vdr_gl_texture", gensym("tex1"));
    send(m, 0, "clear", nullptr);
    EXPECT_TRUE(vidra_gl_pbr_log_of(ob)->inputs.empty()); // deferred
    zov_test::pump_low_priority_queue();
    using In = std::pair<t_symbol *, long>;
    EXPECT_EQ(vidra_gl_pbr_log_of(ob)->inputs, (std::vector<In>{{gensym("vdr_gl_texture"), 3}, {gensym("clear"), 0}}));
    EXPECT_EQ(vdr_attr_getlong(ob, gensym("activeinput")), 0);

    const char *channels[] = {"albedo / diffuse", "normal", "roughness", "metallic",
                              "ambient occlusion", "height", "emission", "environment"};
    EXPECT_EQ(assist(m, 1, 0), "messages / (texture/matrix) albedo / diffuse ");
    for (long i = 1; i < 8; ++i)
        EXPECT_EQ(assist(m, 1, i), std::string("(texture/matrix) ") + channels[i] + " ");
    EXPECT_EQ(assist(m, 2, 0), "connect to 3d objects to set material attribute to this");
    EXPECT_EQ(assist(m, 2, 1), "dumpout");
    // An attribute argument is no context name.
    t_object *n = box("vdr.gl.pbr @drawto ctx2");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(vdr_attr_getsym(engine(n), gensym("drawto")), gensym("ctx2"));
}

TEST_F(VdrGl, parameter_queries_are_answered_out_of_the_dump_outlet)
{
    t_class *c = class_findbyname(gensym("nobox"), gensym("tvdrgldump"));
    if (!c) {
        c = class_new("tvdrgldump", nullptr, nullptr, sizeof(t_dumpsink), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(dumpAnything)), "anything",
                        ATOM_VARARGS, 0);
        class_register(gensym("nobox"), c);
    }
    auto *sink = static_cast<t_dumpsink *>(object_alloc(c));
    t_object *m = box("vdr.gl.pbr");
    ASSERT_EQ(outlet_add(zov_vdr_obex_dumpout_get(m), sink), 0);
    g_dumped.clear();
    send(m, 0, "getparamtype", gensym("roughness"));
    send(m, 0, "getparamdefault", gensym("roughness"));
    send(m, 0, "getparamval", gensym("nosuch"));
    EXPECT_TRUE(g_dumped.empty()); // deferred
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(g_dumped, (std::vector<std::string>{"getparamtype roughness float32", "getparamdefault roughness 0.5",
                                                  "getparamval"}));
    outlet_rm(zov_vdr_obex_dumpout_get(m), sink);
    object_free(sink);
}

TEST_F(VdrGl, the_material_binds_to_3d_objects_until_unpatched_or_replaced)
{
    t_object *m = box("vdr.gl.pbr");
    t_object *mesh = box("vdr.gl.mesh");
    ASSERT_NE(mesh, nullptr);
    t_symbol *name = vdr_attr_getsym(engine(m), gensym("name"));
    t_object *line = cord(m, 0, mesh, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(vdr_attr_getsym(engine(mesh), gensym("material")), name);
    object_free(line);
    EXPECT_EQ(vdr_attr_getsym(engine(mesh), gensym("material")), _vdr_sym_nothing);

    line = cord(m, 0, mesh, 0);
    vdr_attr_setsym(engine(mesh), gensym("material"), gensym("other_material"));
    object_free(line);
    EXPECT_EQ(vdr_attr_getsym(engine(mesh), gensym("material")), gensym("other_material"));

    // No drawto: nothing to bind, nothing posted.
    t_object *sink = &p.make("tvdrglsink")->b_ob;
    zov_test::console_capture console;
    t_object *plain = cord(m, 0, sink, 0);
    EXPECT_NE(plain, nullptr);
    EXPECT_TRUE(console.texts().empty());
    object_free(plain);
}

TEST_F(VdrGl, transform_feedback_arguments_give_context_and_buffers)
{
    const struct {
        const char *text;
        const char *context;
        long buffers;
    } rows[] = {{"vdr.gl.tf ctx 3", "ctx", 3}, {"vdr.gl.tf 3 ctx", "ctx", 3}, {"vdr.gl.tf 20", "", 8},
                {"vdr.gl.tf 0", "", 1},       {"vdr.gl.tf ctx other 3", "ctx", 1},
                {"vdr.gl.tf 2.5", "", 2},     {"vdr.gl.tf @numbuffers 5", "", 5}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        t_object *t = box(r.text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(vdr_attr_getsym(engine(t), gensym("drawto")), gensym(r.context));
        EXPECT_EQ(vdr_attr_getlong(engine(t), gensym("numbuffers")), r.buffers);
        if (r.text != std::string("vdr.gl.tf @numbuffers 5")) {
            EXPECT_EQ(inlet_count(t), r.buffers);
        }
    }
    t_object *t = box("vdr.gl.tf");
    EXPECT_EQ(assist(t, 1, 0), "messages to this 3d object and vdr.gl.buffer input");
    EXPECT_EQ(assist(t, 1, 1), "vdr.gl.buffer input");
    EXPECT_EQ(assist(t, 2, 0), "connect to vdr.gl.mesh object to bind");
    EXPECT_EQ(assist(t, 2, 1), "dumpout");
}

TEST_F(VdrGl, transform_feedback_binds_only_the_renderer_mesh_and_unbinding_always_clears)
{
    t_object *a = box("vdr.gl.tf");
    t_object *b = box("vdr.gl.tf");
    t_object *mesh = box("vdr.gl.mesh");
    t_object *la = cord(a, 0, mesh, 0);
    EXPECT_EQ(vdr_attr_getsym(engine(mesh), gensym("tf_name")), vdr_attr_getsym(engine(a), gensym("name")));
    t_object *lb = cord(b, 0, mesh, 0);
    EXPECT_EQ(vdr_attr_getsym(engine(mesh), gensym("tf_name")), vdr_attr_getsym(engine(b), gensym("name")));
    object_free(la);
    EXPECT_EQ(vdr_attr_getsym(engine(mesh), gensym("tf_name")), _vdr_sym_nothing);
    object_free(lb);

    t_object *sink = &p.make("tvdrglsink")->b_ob;
    zov_test::console_capture console;
    t_object *bad = cord(a, 0, sink, 0);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"attached object is not vdr.gl.mesh"});
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(jpatcher_get_firstline(p.patcher()), bad);
    object_free(bad);
}

TEST_F(VdrGl, the_browser_controller_forgets_freed_targets_and_refuses_an_editor_without_engine)
{
    auto *c = static_cast<t_pbrcontroller *>(object_new(gensym("nobox"), gensym("pbrcontroller")));
    ASSERT_NE(c, nullptr);
    t_object *sink = &p.make("tvdrglsink")->b_ob;
    c->editor = sink;
    t_object *target = box("vdr.gl.mesh");
    zov_test::console_capture console;
    pbrcontroller_addtarget(c, target);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"invalid material editor in the Materials Browser"});
    ASSERT_EQ(c->targets->size(), 1u);
    console.clear();
    object_free(boxOf(target));
    EXPECT_TRUE(c->targets->empty());
    EXPECT_EQ(console.texts(), std::vector<std::string>{"invalid material editor in the Materials Browser"});

    t_object *watched = box("vdr.gl.mesh");
    pbrcontroller_setwatched(c, watched);
    c->flag = 1;
    object_free(boxOf(watched));
    EXPECT_EQ(c->watched, nullptr);
    EXPECT_EQ(c->flag, 0);
    object_free(c);
}

} // namespace
