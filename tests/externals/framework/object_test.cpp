// The life of a framework object: its creation steps in order, creation
// arguments, outlets in declaration order and what they send, a failing
// creation taken down, and the class flags' name spaces.
#include "externals/framework/min_fixture.h"

#include "support/port_recorder.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/outlet.h"

#include <cstddef>
#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::float_atom;
using zov_test::long_atom;
using zov_test::sym_atom;

// Makes objects of small test bundles through the engine's own creation call and compares what
// they print, post or send with literal text. make() looks up a class by name along the search
// path set before each test, so asking for a class is also what gets its shared library loaded.
// Two tests rely on that: they reopen the loaded library and call its entry point by hand. Sent
// messages land in the global g_port_log, which has to be cleared before each step that is
// checked. Each test frees the objects it makes.
class min_object : public zov_test::min_test {};

TEST_F(min_object, creation_runs_arguments_setup_then_attribute_arguments)
{
    struct row {
        std::vector<t_atom> args;
        std::vector<std::string> expected;
        // In the first row this is 2 of 4 lines: stdout must show all four, the console just
        // "setup 1" and "attribute 3".
        size_t on_console; // the last lines, posted once the object is initialized
    };
    const row rows[] = {
        {{float_atom(2.5), sym_atom("@size"), long_atom(3)},
         {"constructed 1", "argument 2.5", "setup 1", "attribute 3"}, 2},
        // Surplus atoms are ignored; atoms after the first attribute
        // argument never reach the arguments.
        {{long_atom(1), long_atom(2), sym_atom("@size"), long_atom(4)},
         {"constructed 2", "argument 1", "setup 1", "attribute 4"}, 2},
        // A missing argument keeps its default, required or not.
        {{}, {"constructed 0", "setup 1"}, 1},
    };
    for (const row &r : rows) {
        console_capture console;
        testing::internal::CaptureStdout();
        auto *x = make("zovtest.min.ports", r.args);
        // The capture ends before the null check, because a failing ASSERT_NE returns from the
        // test and would leave stdout captured.
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(x, nullptr);
        std::string expected;
        for (const std::string &line : r.expected)
            expected += line + "\n";
        EXPECT_EQ(out, expected);
        EXPECT_EQ(console.texts(), std::vector<std::string>(r.expected.end() - static_cast<long>(r.on_console),
                                                            r.expected.end()));
        object_free(x);
    }
}

TEST_F(min_object, a_failing_setup_posts_its_error_once_and_makes_nothing)
{
    console_capture console;
    auto *x = make("zovtest.min.ports", {long_atom(1), sym_atom("fail")});
    EXPECT_EQ(x, nullptr);
    std::vector<std::string> errors;
    // A sender adds a suffix to the text, so the exact comparison below also requires that the
    // error carries no object.
    for (const auto &row : console.rows())
        if (row.kind == 1)
            errors.push_back(row.text + (row.object ? " (with a sender)" : ""));
    EXPECT_EQ(errors, (std::vector<std::string>{"refusing to set up"}));
}

TEST_F(min_object, outlets_stand_in_declaration_order_and_send_lists_or_messages)
{
    auto *x = make("zovtest.min.ports");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(outlet_count(x), 2);
    EXPECT_EQ(inlet_count(x), 1);
    auto *receiver = zov_test::port_new("r", zov_test::PORT_ALL);
    ASSERT_EQ(outlet_add(outlet_nth(x, 1), receiver), 0);
    zov_test::g_port_log.clear();
    struct row {
        std::vector<t_atom> args;
        std::string expected;
    };
    const row rows[] = {
        {{long_atom(1), float_atom(2.5)}, "r list 1 2.5"},
        {{sym_atom("bang")}, "r bang"},
        {{sym_atom("go"), long_atom(3)}, "r go 3"},
    };
    for (const row &r : rows) {
        zov_test::g_port_log.clear();
        // The rows are const, so the call gets a mutable copy of the atoms.
        std::vector<t_atom> av = r.args;
        object_method_typed(x, gensym("anything_through"), static_cast<long>(av.size()), av.data(), nullptr);
        ASSERT_EQ(zov_test::g_port_log.size(), 1u);
        EXPECT_EQ(zov_test::g_port_log[0], r.expected);
    }
    zov_test::g_port_log.clear();
    t_atom word = sym_atom("hello");
    // One atom goes in and comes out as the selector; the 1 and 2.5 after it are not passed by
    // this call.
    object_method_typed(x, gensym("say"), 1, &word, nullptr);
    EXPECT_EQ(zov_test::g_port_log, (std::vector<std::string>{"r hello 1 2.5"}));
    object_free(x);
    object_free(receiver);
}

TEST_F(min_object, the_entry_point_called_again_registers_nothing)
{
    auto *x = make("zovtest.min.ports");
    ASSERT_NE(x, nullptr);
    t_class *c = object_class(x);
    object_free(x);
    const std::string so = zov_test::min_fixtures() + "/zovtest.min.ports.zvo/Contents/Linux/zovtest.min.ports.so";
    // RTLD_NOLOAD gives a handle only when the library is already loaded, so this never loads a
    // second copy. It still takes a reference, which dlclose gives back.
    void *handle = dlopen(so.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto entry = reinterpret_cast<void (*)(void *)>(dlsym(handle, "ext_main"));
    ASSERT_NE(entry, nullptr);
    console_capture console;
    entry(nullptr);
    EXPECT_EQ(console.size(), 0u) << testing::PrintToString(console.texts());
    // The same class pointer as before the call means that no second class took over the name.
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("zovtest.min.ports")), c);
    dlclose(handle);
}

TEST_F(min_object, the_class_flags_choose_the_name_space)
{
    // make() asks in the "box" name space, where this class is not found; the same name under
    // "nobox" works.
    EXPECT_EQ(make("zovtest.min.nobox"), nullptr);
    auto *x = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("zovtest.min.nobox"), 0, nullptr));
    ASSERT_NE(x, nullptr);
    object_free(x);
}

// An application object that says whether the engine runs inside a host.
struct application {
    t_object ob;
    t_atom_long islib;
};

TEST_F(min_object, inside_a_host_the_host_flag_skips_registration_until_it_is_tried_again)
{
    // A static local registers the class once per process, even if the test is repeated.
    static t_class *c = [] {
        t_class *k = class_new("min_object_test_app", nullptr, nullptr, sizeof(application), nullptr, 0);
        class_addattr(k, attr_offset_new("islib", gensym("long"), 0, nullptr, nullptr, offsetof(application, islib)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *app = static_cast<application *>(object_alloc(c));
    app->islib = 1;
    t_symbol *zov = gensym("zov");
    void *bound = zov->s_thing;
    zov->s_thing = app;
    // The creation fails, yet it leaves the library loaded, which the RTLD_NOLOAD call below
    // depends on.
    EXPECT_EQ(make("zovtest.min.hostonly"), nullptr);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("zovtest.min.hostonly")), nullptr);
    // Outside the host the entry point registers the class after all.
    app->islib = 0;
    const std::string so =
        zov_test::min_fixtures() + "/zovtest.min.hostonly.zvo/Contents/Linux/zovtest.min.hostonly.so";
    void *handle = dlopen(so.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    reinterpret_cast<void (*)(void *)>(dlsym(handle, "ext_main"))(nullptr);
    // The earlier binding goes back before the object is freed, so the symbol does not point at
    // freed memory.
    zov->s_thing = bound;
    object_free(app);
    auto *y = make("zovtest.min.hostonly");
    ASSERT_NE(y, nullptr);
    object_free(y);
    dlclose(handle);
}

}
