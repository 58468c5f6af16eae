/*
 * Drives the vdr_geometry object class through its attributes and messages: the binding of names,
 * copying from another geometry by name, and output that is announced later. Suite setup starts
 * the kernel and then registers the geometry class and a small listener class. The listener adds
 * the names it is told of to one shared list, which is emptied before each test. A name is bound
 * both in the object registry and in the symbol's s_thing, so the tests look at both.
 */
#include "externals/geometry/value/vdr_geometry_class.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using jutil::GeomObject;

std::vector<std::string> g_heard;

struct t_listener {
    t_object ob;
};

t_zov_err listener_notify(t_listener *, t_symbol *, t_symbol *msg, void *, void *data)
{
    // The message is checked before the cast, as data is taken to be a symbol for this message
    // alone.
    if (msg == gensym("vdr_geometry"))
        g_heard.push_back(static_cast<t_symbol *>(data)->s_name);
    return ERR_NONE;
}

void *listener_new() { return vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_listener"))); }

class GeomObjectClass : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The kernel has to be up before classes can be registered with it.
        zov_test::kernel_init();
        jutil::VdrGeom::initVidraClass();
        void *c = vdr_class_new("vdr_test_listener", jutil::toMethod(listener_new), nullptr, sizeof(t_listener), 0);
        vdr_class_addmethod(c, jutil::toMethod(listener_notify), "notify", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
    }
    void SetUp() override { g_heard.clear(); }

    static GeomObject *make() { return static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry"))); }
};

jgeom::Mesh triangle()
{
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({0, 1, 0});
    s.add_face({a, b, c});
    return jgeom::Mesh(s);
}

void send(void *x, const char *msg, t_symbol *arg)
{
    t_atom a;
    atom_setsym(&a, arg);
    // A null arg sends the message with no arguments: the count is 0, whatever the atom holds.
    vdr_object_method_typed(x, gensym(msg), arg ? 1 : 0, &a, nullptr);
}

TEST_F(GeomObjectClass, a_new_object_has_a_unique_registered_name_and_an_empty_clean_value)
{
    GeomObject *a = make();
    GeomObject *b = make();
    ASSERT_NE(a, nullptr);
    // The symbol outlives the object, so it can still be looked up after the free below.
    t_symbol *name = vdr_attr_getsym(a, gensym("name"));
    EXPECT_NE(name, _vdr_sym_nothing);
    EXPECT_NE(name, vdr_attr_getsym(b, gensym("name")));
    EXPECT_EQ(a->op->name(), name);
    EXPECT_EQ(vdr_object_findregistered(name), a);
    EXPECT_EQ(name->s_thing, &a->ob);
    EXPECT_EQ(jutil::geomObjectOf(name), a);
    EXPECT_EQ(vdr_attr_getlong(a, gensym("enable")), 1);
    EXPECT_TRUE(a->op->isEmpty());
    EXPECT_FALSE(a->op->isDirty());
    vdr_object_free(a);
    EXPECT_EQ(vdr_object_findregistered(name), nullptr);
    EXPECT_EQ(name->s_thing, nullptr);
    // Once the object is freed, the lookup by name gives null and not a stale pointer.
    EXPECT_EQ(jutil::geometryOf(name), nullptr);
    vdr_object_free(b);
}

TEST_F(GeomObjectClass, renaming_moves_the_binding_and_a_used_name_is_refused)
{
    GeomObject *a = make();
    GeomObject *b = make();
    t_symbol *first = a->attrs.name;
    t_symbol *taken = b->attrs.name;
    zov_test::console_capture console;
    // The object's own current name counts as in use too, so both rounds are refused, and each
    // adds one line to the console.
    for (t_symbol *used : {first, taken}) {
        vdr_attr_setsym(a, gensym("name"), used);
        EXPECT_EQ(a->attrs.name, first);
    }
    // Refused as well, but silently: the console list below holds just the two lines from the
    // loop.
    vdr_attr_setsym(a, gensym("name"), _vdr_sym_nothing);
    EXPECT_EQ(a->attrs.name, first);
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{"name " + std::string(first->s_name) + " already in use, multiple bindings not allowed",
                                        "name " + std::string(taken->s_name) + " already in use, multiple bindings not allowed"}));

    t_symbol *fresh = gensym("geom_test_renamed");
    vdr_attr_setsym(a, gensym("name"), fresh);
    EXPECT_EQ(a->attrs.name, fresh);
    EXPECT_EQ(vdr_object_findregistered(fresh), a);
    EXPECT_EQ(fresh->s_thing, &a->ob);
    // Renaming must also release the old name in both places, or lookups by it would still find
    // this object.
    EXPECT_EQ(vdr_object_findregistered(first), nullptr);
    EXPECT_EQ(first->s_thing, nullptr);
    vdr_object_free(a);
    vdr_object_free(b);
}

TEST_F(GeomObjectClass, the_vdr_geometry_message_copies_a_named_geometry_deeply)
{
    GeomObject *source = make();
    GeomObject *x = make();
    source->op->setMesh(triangle());
    send(x, "vdr_geometry", source->attrs.name);
    ASSERT_NE(x->op->tryGetMesh(), nullptr);
    EXPECT_EQ(x->op->tryGetMesh()->pmpMesh().n_faces(), 1u);
    EXPECT_TRUE(x->op->isDirty());
    // Emptying the source afterwards shows that x has a mesh of its own.
    source->op->reset();
    EXPECT_NE(x->op->tryGetMesh(), nullptr);

    // Its own name changes nothing; a name that names no geometry is refused.
    x->op->markClean();
    zov_test::console_capture console;
    send(x, "vdr_geometry", x->attrs.name);
    // Still clean, so naming itself started no copy; a real copy marks the receiver dirty, as seen
    // above.
    EXPECT_FALSE(x->op->isDirty());
    void *listener = vdr_object_new(gensym("vdr_test_listener"));
    t_symbol *other = gensym("geom_test_not_a_geometry");
    // Binds the name to an object of another class, so a lookup that only checked s_thing for null
    // would wrongly accept it.
    other->s_thing = static_cast<t_object *>(listener);
    send(x, "vdr_geometry", gensym("geom_test_unbound"));
    send(x, "vdr_geometry", other);
    // Unbound by hand before the listener is freed, so that the symbol is not left pointing at it.
    other->s_thing = nullptr;
    // Without an argument the message does nothing and prints nothing, hence two console lines for
    // three sends.
    send(x, "vdr_geometry", nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"error retrieving vdr_geometry geom_test_unbound",
                                                         "error retrieving vdr_geometry geom_test_not_a_geometry"}));
    EXPECT_FALSE(x->op->isDirty());
    EXPECT_NE(x->op->tryGetMesh(), nullptr);
    vdr_object_free(listener);
    vdr_object_free(source);
    vdr_object_free(x);
}

TEST_F(GeomObjectClass, enable_marks_dirty_and_output_notifies_the_name_later)
{
    GeomObject *x = make();
    vdr_attr_setlong(x, gensym("enable"), 0);
    EXPECT_EQ(x->attrs.enable, 0);
    EXPECT_TRUE(x->op->isDirty());

    void *listener = vdr_object_new(gensym("vdr_test_listener"));
    // The listener attaches to the name, not to the object, because the notification goes out
    // under that name.
    vdr_object_attach(x->attrs.name, listener);
    send(x, "output", nullptr);
    // Output only queues the notification; it arrives when the low priority queue runs. Since
    // enable is still 0 here, disabling does not hold it back.
    EXPECT_TRUE(g_heard.empty());
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(g_heard, std::vector<std::string>{x->attrs.name->s_name});
    // Detached before either object is freed, so the name keeps no link to a listener that is
    // gone.
    vdr_object_detach(x->attrs.name, listener);
    vdr_object_free(listener);
    vdr_object_free(x);
}

} // namespace
