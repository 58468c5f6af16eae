// The operator interface and the animator over engine objects alone:
// defaults and flags, source changes, reset and its late notice, requests
// during a background pass, cancel, disabled sources, merged animators, and
// and the wrapper's init error.
#include "externals/geometry/interface/geom_animator.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/value/geom_op.h"
#include "tests/externals/geometry/shift_op.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/obex.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using jutil::GeomInterface;
using jutil::GeomObject;
using jutil::VdrGeom;
using zov_test::shift_computes;

// Shared by the notification handlers below, so one vector records the order in which messages of
// different kinds arrive. SetUp empties it before each test; a test clears it midway to look at
// later messages alone.
std::vector<std::string> g_log;

// Logs the operator's class name with the reset, so a test sees both that the notice came and who
// sent it.
void opNotifyReset(void *x) { g_log.push_back(std::string("reset ") + vdr_object_classname(x)->s_name); }

struct t_listener {
    t_object ob;
};

// Logs how many atoms a geomlist notification carries and ignores every other message, so
// unrelated notifications can't upset the exact comparisons of g_log. The data pointer is read as
// an atomarray only after the message name has matched.
t_zov_err listenerNotify(t_listener *, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == gensym("geomlist")) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(data), &ac, &av);
        g_log.push_back("geomlist " + std::to_string(ac));
    }
    return ERR_NONE;
}

// Vertex 0 sits at the origin, so its x after an operator has run is the total shift applied: 1
// after one operator with the default "by", 2 after two in a row.
jgeom::Mesh triangle()
{
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({0, 1, 0});
    s.add_face({a, b, c});
    return jgeom::Mesh(s);
}

// Gives -1000 for a null object or one without a mesh, a value no test expects as a position. A
// mesh that is present must have at least one vertex; tests that expect an empty output ask
// isEmpty() instead.
float firstX(GeomObject *g)
{
    jgeom::Mesh *m = g ? g->op->tryGetMesh() : nullptr;
    return m ? m->pmpMesh().position(pmp::Vertex(0))[0] : -1000.0f;
}

class GeomInterfaceTest : public ::testing::Test {
protected:
    // Classes are registered once for the whole suite, the kernel and the interface before the
    // operator that builds on them. Methods are added to a class before vdr_class_register is
    // called on it.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::content_box_classes();
        vidra_init();
        jutil::vdr_geom_interface_init();
        void *c = zov_test::shiftOpClassNew<jutil::geom_kind::surface | jutil::geom_kind::points>("vdr_test_add");
        vdr_class_addmethod(c, jutil::toMethod(opNotifyReset), "notify_reset", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
        // The unary plus turns the captureless lambda into a plain function pointer, which
        // toMethod can then take.
        c = vdr_class_new("vdr_test_geomlistener", jutil::toMethod(+[] {
                              return vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_geomlistener")));
                          }),
                          nullptr, sizeof(t_listener), 0);
        vdr_class_addmethod(c, jutil::toMethod(listenerNotify), "notify", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
    }
    void SetUp() override
    {
        // The compute counter and the log outlive a test, so both start afresh here; the tests
        // compare them with absolute counts.
        shift_computes = 0;
        g_log.clear();
    }

    // An operator made while the patcher is being built, or outside one.
    static void *opIn(t_object *patcher, std::vector<t_atom> args = {})
    {
        // The operator finds its patcher through the symbol "#P" during construction, so the
        // binding is needed only around vdr_object_new. The former value is put back afterwards,
        // or later objects would join this patcher. With nullptr the operator gets no animator.
        t_symbol *hp = gensym("#P");
        void *was = hp->s_thing;
        hp->s_thing = patcher;
        t_symbol *name = gensym("vdr_test_add");
        // The argument count travels as a pointer-sized value, followed by the atoms, which stay
        // alive in args until the call returns.
        void *x = vdr_object_new(name, name, reinterpret_cast<void *>(args.size()), args.data());
        hp->s_thing = was;
        return x;
    }
    static GeomInterface *ifaceOf(void *o) { return jutil::geomInterfaceOf(o); }
    // Looks the output up by the operator's name attribute on every call, so it follows whatever
    // object is registered as the first output at that moment.
    static GeomObject *out0(void *o) { return jutil::geomObjectOf(vdr_attr_getsym(o, gensym("name"))); }
    // The caller owns the result and frees it with vdr_object_free. Each call makes a separate
    // object with its own triangle.
    static GeomObject *geometry()
    {
        auto *g = static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
        g->op->setMesh(triangle());
        return g;
    }
    static void feed(void *o, GeomObject *g, long inlet = 0)
    {
        // The message carries just the geometry's name, so the inlet it is meant for has to be set
        // beforehand.
        vdr_attr_setlong(o, gensym("active_inlet"), inlet);
        t_atom a;
        atom_setsym(&a, g->attrs.name);
        vdr_object_method_typed(o, gensym("vdr_geometry"), 1, &a, nullptr);
    }
    static void wait(void *o)
    {
        // Pumps the queue while polling, since this thread has to run the work the background pass
        // hands back to it. The bound turns a pass that never ends into failed expectations
        // instead of a hang.
        for (long n = 0; n < 10000000 && ifaceOf(o)->st->busy.load() != 0; ++n) {
            zov_test::pump_low_priority_queue();
            std::this_thread::yield();
        }
        // Runs what was queued as busy fell to zero, such as the geomlist announcement, before the
        // caller looks at g_log.
        zov_test::pump_low_priority_queue();
    }
    void *listen(void *o)
    {
        void *l = vdr_object_new(gensym("vdr_test_geomlistener"));
        // Attaches to the operator's name, not to its pointer. The caller has to detach while the
        // operator still exists, because the name is read from it, and then free the listener.
        vdr_object_attach(vdr_attr_getsym(o, gensym("name")), l);
        return l;
    }
};

TEST_F(GeomInterfaceTest, construction_defaults_flags_and_lookups)
{
    void *x = opIn(nullptr);
    GeomInterface *i = ifaceOf(x);
    ASSERT_NE(i, nullptr);
    EXPECT_TRUE(i->st->dirty.load());
    EXPECT_EQ(i->copy, 1);
    EXPECT_EQ(i->enable, 1);
    EXPECT_EQ(i->bypass, 0);
    EXPECT_EQ(i->automatic, 1);
    EXPECT_EQ(i->inlet_count, 1);
    EXPECT_EQ(i->geomoptype, 0);
    EXPECT_EQ(i->st->animator, nullptr);
    // Without a patcher async starts at 0; an operator made inside one starts at 1, as the
    // background pass test checks.
    EXPECT_EQ(vdr_attr_getlong(x, gensym("async")), 0);
    t_symbol *name = vdr_attr_getsym(x, gensym("name"));
    EXPECT_EQ(vdr_object_findregistered(name), x);
    EXPECT_EQ(jutil::geomObjectOf(name), i->st->outputs[0]);
    // These attributes are closed to the user but not to code: feed() still sets active_inlet
    // through vdr_attr_setlong.
    for (const char *hidden : {"name", "geomoptype", "inlet_count", "copy", "automatic", "active_inlet"})
        EXPECT_EQ(object_attr_usercanset(x, gensym(hidden)), 0) << hidden;
    for (const char *open : {"enable", "bypass", "async", "by"})
        EXPECT_EQ(object_attr_usercanset(x, gensym(open)), 1) << open;
    // The input lists reach up to index 8 although inlet_count is 1; index 9 gives null.
    EXPECT_NE(vdr_object_method(x, gensym("getinputlist"), reinterpret_cast<void *>(8)), nullptr);
    EXPECT_EQ(vdr_object_method(x, gensym("getinputlist"), reinterpret_cast<void *>(9)), nullptr);
    for (long kind : {0, 1, 2, 3})
        EXPECT_NE(vdr_object_method(x, gensym("accepts"), reinterpret_cast<void *>(kind)), nullptr) << kind;
    EXPECT_EQ(vdr_object_method(x, gensym("accepts"), reinterpret_cast<void *>(8)), nullptr);
    EXPECT_EQ(vdr_object_method(x, gensym("getouttype")), gensym("vdr_geometry"));
    EXPECT_STREQ(static_cast<const char *>(vdr_object_method(x, gensym("getoutletassist"), reinterpret_cast<void *>(1))),
                 "dumpout");
    vdr_object_free(x);
    // Freeing must release the name as well, both in the registry and in the symbol's s_thing, or
    // a later lookup would reach a dead object.
    EXPECT_EQ(vdr_object_findregistered(name), nullptr);
    EXPECT_EQ(name->s_thing, nullptr);
}

TEST_F(GeomInterfaceTest, an_init_error_is_posted_and_the_object_still_made)
{
    zov_test::console_capture console;
    t_atom a;
    atom_setsym(&a, gensym("fail"));
    void *x = opIn(nullptr, {a});
    ASSERT_NE(x, nullptr);
    // The percent sign checks that the error text is posted as data. Used as a format string, "%
    // w" would be read as a conversion and the text would change.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"init went 50% wrong"});
    vdr_object_free(x);
}

// No animator means no frame reaches the operator, whatever context is drawn, so the waiting input
// stays uncomputed.
TEST_F(GeomInterfaceTest, without_a_patcher_being_built_an_operator_never_computes)
{
    void *x = opIn(nullptr);
    GeomObject *g = geometry();
    feed(x, g);
    vidra_frame(gensym("geom_iface_anything"));
    EXPECT_EQ(shift_computes.load(), 0);
    vdr_object_free(x);
    vdr_object_free(g);
}

// The reset spreads over frames: the first after the source is freed empties the output and still
// announces it, the second sends the reset notice, the third adds nothing.
TEST_F(GeomInterfaceTest, a_freed_source_resets_the_outputs_announced_once_then_reset_notified)
{
    zov_test::patcher_fixture p;
    void *x = opIn(p.patcher());
    // With async off the compute finishes inside vidra_frame, so the results can be read without
    // wait().
    vdr_attr_setlong(x, gensym("async"), 0);
    vidra_set_implicit_drawto(p.patcher(), gensym("geom_iface_reset"));
    void *l = listen(x);
    GeomObject *g = geometry();
    feed(x, g);
    vidra_frame(gensym("geom_iface_reset"));
    EXPECT_EQ(g_log, std::vector<std::string>{"geomlist 1"});
    EXPECT_EQ(firstX(out0(x)), 1.0f);

    vdr_object_free(g);
    g_log.clear();
    vidra_frame(gensym("geom_iface_reset"));
    EXPECT_TRUE(out0(x)->op->isEmpty());
    // The list still counts one entry: the output object stays in place and only its mesh has been
    // emptied.
    EXPECT_EQ(g_log, std::vector<std::string>{"geomlist 1"});
    vidra_frame(gensym("geom_iface_reset"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"geomlist 1", "reset vdr_test_add"}));
    vidra_frame(gensym("geom_iface_reset"));
    EXPECT_EQ(g_log.size(), 2u);
    vdr_object_detach(vdr_attr_getsym(x, gensym("name")), l);
    vdr_object_free(l);
    vdr_object_free(x);
}

// A change that arrives during a pass is parked in pendingDirty and becomes dirty when the pass
// ends, so it is neither lost nor mixed into the running compute.
TEST_F(GeomInterfaceTest, a_change_during_a_background_pass_waits_for_the_next_one)
{
    zov_test::patcher_fixture p;
    void *x = opIn(p.patcher());
    EXPECT_EQ(vdr_attr_getlong(x, gensym("async")), 1);
    vidra_set_implicit_drawto(p.patcher(), gensym("geom_iface_async"));
    GeomObject *g = geometry();
    feed(x, g);
    GeomInterface *i = ifaceOf(x);

    vidra_frame(gensym("geom_iface_async"));
    // The queue isn't pumped between this frame and wait(), and the checks that follow hold only
    // while the pass is out.
    ASSERT_NE(i->st->busy.load(), 0);
    // The pass reads the values taken when the frame began.
    vdr_attr_setfloat(x, gensym("by"), 5);
    EXPECT_TRUE(i->st->pendingDirty.load());
    // A frame while the task is out is skipped.
    vidra_frame(gensym("geom_iface_async"));
    wait(x);
    EXPECT_EQ(shift_computes.load(), 1);
    // The shift is still 1, the value of "by" when the pass began, although it has been 5 since.
    EXPECT_EQ(firstX(out0(x)), 1.0f);
    EXPECT_TRUE(i->st->dirty.load());
    EXPECT_FALSE(i->st->pendingDirty.load());

    vidra_frame(gensym("geom_iface_async"));
    wait(x);
    EXPECT_EQ(shift_computes.load(), 2);
    // 0 + 5, not 1 + 5: each pass starts from the source's mesh, not from its own former output.
    EXPECT_EQ(firstX(out0(x)), 5.0f);
    EXPECT_FALSE(i->st->dirty.load());
    vdr_object_free(x);
    vdr_object_free(g);
}

TEST_F(GeomInterfaceTest, cancel_acts_only_while_busy_and_keeps_the_work_due)
{
    zov_test::patcher_fixture p;
    void *x = opIn(p.patcher());
    vidra_set_implicit_drawto(p.patcher(), gensym("geom_iface_cancel"));
    GeomObject *g = geometry();
    feed(x, g);
    GeomInterface *i = ifaceOf(x);
    jutil::vdr_geom_interface_cancel(i);
    // With nothing running the request must leave no trace, or it would cancel the next pass
    // instead. The flag belongs to the animator, not to the operator.
    EXPECT_EQ(i->st->animator->st->cancel.load(), 0);

    vidra_frame(gensym("geom_iface_cancel"));
    jutil::vdr_geom_interface_cancel(i);
    EXPECT_EQ(i->st->animator->st->cancel.load(), 1);
    void *l = listen(x);
    wait(x);
    // The end of the pass clears the flag and leaves the operator dirty, so the next frame
    // computes without any new change.
    EXPECT_EQ(i->st->animator->st->cancel.load(), 0);
    EXPECT_TRUE(i->st->dirty.load());
    EXPECT_TRUE(g_log.empty()); // a cancelled pass announces nothing
    vidra_frame(gensym("geom_iface_cancel"));
    wait(x);
    EXPECT_EQ(g_log, std::vector<std::string>{"geomlist 1"});
    vdr_object_detach(vdr_attr_getsym(x, gensym("name")), l);
    vdr_object_free(l);
    vdr_object_free(x);
    vdr_object_free(g);
}

TEST_F(GeomInterfaceTest, a_disabled_source_gives_no_input_and_its_consumer_resets)
{
    zov_test::patcher_fixture p;
    void *a = opIn(p.patcher());
    void *b = opIn(p.patcher());
    vdr_attr_setlong(a, gensym("async"), 0);
    // The source here is the operator a itself, and the null last argument is inlet 0. Vertex 0
    // then goes 0 → 1 in a and 1 → 2 in b.
    vdr_object_method(b, gensym("connectgeomsrc"), a, nullptr);
    vidra_set_implicit_drawto(p.patcher(), gensym("geom_iface_enable"));
    GeomObject *g = geometry();
    feed(a, g);
    vidra_frame(gensym("geom_iface_enable"));
    EXPECT_EQ(firstX(out0(b)), 2.0f);
    vdr_attr_setlong(a, gensym("enable"), 0);
    vidra_frame(gensym("geom_iface_enable"));
    // One frame carries the change through the chain: b empties in the same frame as a, without a
    // frame of delay.
    EXPECT_TRUE(out0(b)->op->isEmpty());
    EXPECT_TRUE(out0(a)->op->isEmpty());
    // The link is undone while both operators still exist, and the consumer is freed before its
    // source.
    vdr_object_method(b, gensym("disconnectgeomsrc"), a, nullptr);
    vdr_object_free(b);
    vdr_object_free(a);
    vdr_object_free(g);
}

TEST_F(GeomInterfaceTest, patchers_drawing_to_one_context_share_one_frame)
{
    zov_test::patcher_fixture p1, p2;
    void *a = opIn(p1.patcher());
    void *b = opIn(p2.patcher());
    vdr_attr_setlong(a, gensym("async"), 0);
    vdr_attr_setlong(b, gensym("async"), 0);
    GeomObject *g = geometry();
    feed(a, g);
    feed(b, g);
    // Each patcher starts with an animator of its own; drawing to the same context merges the two.
    EXPECT_NE(ifaceOf(a)->st->animator, ifaceOf(b)->st->animator);
    vidra_set_implicit_drawto(p1.patcher(), gensym("geom_iface_shared"));
    vidra_set_implicit_drawto(p2.patcher(), gensym("geom_iface_shared"));
    EXPECT_EQ(ifaceOf(a)->st->animator, ifaceOf(b)->st->animator);
    zov_test::pump_low_priority_queue();
    vidra_frame(gensym("geom_iface_shared"));
    // One compute for each operator. An operator reached through both its old and its merged
    // animator would be counted twice.
    EXPECT_EQ(shift_computes.load(), 2);
    EXPECT_EQ(firstX(out0(a)), 1.0f);
    EXPECT_EQ(firstX(out0(b)), 1.0f);
    vdr_object_free(a);
    vdr_object_free(b);

    // The last client gone, the animators are gone: a new operator gets a
    // fresh one, which finds the patcher's context by itself.
    void *c = opIn(p2.patcher());
    vdr_attr_setlong(c, gensym("async"), 0);
    EXPECT_EQ(ifaceOf(c)->st->animator->st->mergedInto, nullptr);
    feed(c, g);
    vidra_frame(gensym("geom_iface_shared"));
    EXPECT_EQ(shift_computes.load(), 3);
    vdr_object_free(c);
    vdr_object_free(g);
}

// Two sources on inlet 0 give two outputs in order of connection: 0 + 1 = 1 and 100 + 1 = 101.
// Removing the first source moves the second one down to output 0.
TEST_F(GeomInterfaceTest, each_input_keeps_its_output_until_the_first_input_changes)
{
    zov_test::patcher_fixture p;
    void *x = opIn(p.patcher());
    vdr_attr_setlong(x, gensym("async"), 0);
    vidra_set_implicit_drawto(p.patcher(), gensym("geom_iface_first"));
    GeomObject *g1 = geometry();
    GeomObject *g2 = geometry();
    g2->op->tryGetMesh()->pmpMesh().position(pmp::Vertex(0))[0] = 100;
    vdr_object_method(x, gensym("connectgeomsrc"), g1, nullptr);
    vdr_object_method(x, gensym("connectgeomsrc"), g2, nullptr);
    // A table above the inlet count still gets its inlet list.
    GeomObject *side = geometry();
    vdr_object_method(x, gensym("connectgeomsrc"), side, reinterpret_cast<void *>(5));
    GeomInterface *i = ifaceOf(x);
    vidra_frame(gensym("geom_iface_first"));
    // Asserted, not just expected, because the next lines index the vector.
    ASSERT_EQ(i->st->outputs.size(), 2u);
    EXPECT_EQ(firstX(i->st->outputs[0]), 1.0f);
    EXPECT_EQ(firstX(i->st->outputs[1]), 101.0f);
    auto *inlet5 = static_cast<jutil::GeomList *>(vdr_object_method(x, gensym("getinputlist"), reinterpret_cast<void *>(5)));
    ASSERT_NE(inlet5, nullptr);
    EXPECT_EQ(*inlet5, jutil::GeomList{side});

    vdr_object_method(x, gensym("disconnectgeomsrc"), g1, nullptr);
    vidra_frame(gensym("geom_iface_first"));
    ASSERT_EQ(i->st->outputs.size(), 1u);
    EXPECT_EQ(firstX(i->st->outputs[0]), 101.0f);
    vdr_object_free(x);
    for (GeomObject *g : {g1, g2, side})
        vdr_object_free(g);
}

struct t_progressbox {
    t_object ob;
};

// The value is cut to a whole number, and a null pointer logs as -1, so a missing value can't pass
// for 0.
void progressStart(t_progressbox *, double *v) { g_log.push_back("start " + std::to_string(int(v ? *v : -1))); }
void progressStop(t_progressbox *, double *v) { g_log.push_back("stop " + std::to_string(int(v ? *v : -1))); }

TEST_F(GeomInterfaceTest, a_short_background_compute_shows_only_an_empty_bar_and_no_box_switches_progress_off)
{
    // Classes last for the whole process, so a repeated run of this test must not register the box
    // again.
    if (!vdr_class_findbyname(gensym("vdr_test_progressbox"))) {
        void *c = vdr_class_new("vdr_test_progressbox", jutil::toMethod(+[] {
                                    return vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_progressbox")));
                                }),
                                nullptr, sizeof(t_progressbox), 0);
        vdr_class_addmethod(c, jutil::toMethod(progressStart), "startprogress", VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(c, jutil::toMethod(progressStop), "stopprogress", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
    }
    zov_test::patcher_fixture p;
    void *boxed = opIn(p.patcher());
    void *bare = opIn(p.patcher());
    void *wrapper = vdr_object_new(gensym("vdr_test_progressbox"));
    void *shown = vdr_object_new(gensym("vdr_test_progressbox"));
    // Builds the path from an operator to its box: the operator's "zovwrapper", then the wrapper's
    // "#B". It is stored as a reference, so the test keeps ownership and frees the wrapper itself.
    // The bare operator has no such path.
    object_obex_storeflags(boxed, gensym("zovwrapper"), static_cast<t_object *>(wrapper), CONTAINER_FLAG_REF);
    object_obex_store(wrapper, gensym("#B"), static_cast<t_object *>(shown));
    vidra_set_implicit_drawto(p.patcher(), gensym("geom_iface_progress"));
    GeomObject *g = geometry();
    feed(boxed, g);
    feed(bare, g);
    vidra_frame(gensym("geom_iface_progress"));
    wait(boxed);
    // One start and one stop although two operators computed, because the one without a box
    // reports nothing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"start 0", "stop 0"}));
    EXPECT_TRUE(ifaceOf(boxed)->st->progressEnabled);
    EXPECT_FALSE(ifaceOf(bare)->st->progressEnabled);
    EXPECT_EQ(ifaceOf(boxed)->st->progress, 0.0);
    vdr_object_free(boxed);
    vdr_object_free(bare);
    vdr_object_free(wrapper);
    vdr_object_free(shown);
    vdr_object_free(g);
}

} // namespace
