/*
 * Tests named commands that a class can hold: a command function, an optional enabler that says
 * whether the command is available, and an optional dispatch method that answers the message of
 * the same name. The small functions at the top append a line to g_calls when they run, so the
 * tests compare which functions ran and in what order. window_class() builds the shared class on
 * first use, declaring its commands in several ways. The fixture then allocates a new object for
 * each test and empties the log.
 */
#include "core/object/classes/class_commands.h"

#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zov_test::atoms_text_of;

namespace {

// The header has to come first, since a window pointer is also used as an object pointer. The
// enabler hands back enabled unchanged, so a test sets its answer by writing the field.
struct window {
    t_object ob;
    long enabled;
};

// Every command and enabler call: "name atoms" and "enabled? name".
std::vector<std::string> g_calls;

template <typename F>
method as_method(F f)
{
    // The step through void (*)() keeps compilers from warning about a cast between unlike
    // function types. The result must still be called with the function's real arguments.
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

long cmd_first(window *, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    g_calls.push_back(std::string("first ") + s->s_name + (ac > 0 ? " " + atoms_text_of(ac, av) : ""));
    // The result atom may be null. Its 11 differs from the returned 1, so a test can tell which of
    // the two values reached it.
    if (rv)
        atom_setlong(rv, 11);
    return 1;
}

long cmd_second(window *, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    g_calls.push_back(std::string("second ") + s->s_name + (ac > 0 ? " " + atoms_text_of(ac, av) : ""));
    // Returning 2 where cmd_first returns 1 lets the cut row show which of its two declarations
    // answered.
    return 2;
}

long enabler(window *x, t_symbol *s)
{
    g_calls.push_back(std::string("enabled? ") + s->s_name);
    return x->enabled;
}

// The class's one dispatch method: every command message runs its command.
long dispatch(window *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    g_calls.push_back(std::string("dispatch ") + s->s_name);
    // Handing the return value on is what lets object_method_typed give the command's own 1 for
    // copy.
    return object_handlecommand(x, s, ac, av, rv);
}

t_class *window_class()
{
    // Being static, the lambda runs once per process, so the class is registered a single time and
    // shared by the tests.
    static t_class *c = [] {
        t_class *k = class_new("zovtest_cmdwindow", nullptr, nullptr, sizeof(window), nullptr, 0);
        EXPECT_EQ(class_addcommand(k, as_method(cmd_first), as_method(enabler), as_method(dispatch), "copy"), 0);
        EXPECT_EQ(class_addcommand(k, as_method(cmd_first), nullptr, as_method(dispatch), "paste"), 0);
        EXPECT_EQ(class_addcommand(k, as_method(cmd_first), as_method(enabler), nullptr, "undo"), 0);
        // Declared twice: the second command function stays, and so does the
        // enabler the second declaration does not replace.
        class_addcommand(k, as_method(cmd_first), as_method(enabler), as_method(dispatch), "cut");
        class_addcommand(k, as_method(cmd_second), nullptr, as_method(dispatch), "cut");
        class_register(gensym("nobox"), k);
        // After registration, without a method.
        EXPECT_EQ(class_addcommand_flags(k, as_method(cmd_second), as_method(enabler), as_method(dispatch),
                                         "sidebar", 1),
                  0);
        return k;
    }();
    return c;
}

class ClassCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        x = static_cast<window *>(object_alloc(window_class()));
        // Emptied last, so a test starts with a clear log whatever ran before it.
        g_calls.clear();
    }
    void TearDown() override { object_free(x); }

    window *x = nullptr;
};

TEST_F(ClassCommandsTest, commands_answer_with_their_functions_and_enablers)
{
    // enabled_flag is the input and the other fields are expectations; calls covers the enabled
    // query and the handling together. The second copy row shows that handling does not ask the
    // enabler: the query gives 0, yet the command still runs and returns 1.
    struct row {
        const char *name;
        long enabled_flag;
        bool has_method;
        long enabled;
        long handled;
        std::vector<std::string> calls;
    } rows[] = {
        {"copy", 1, true, 1, 1, {"enabled? copy", "first copy i7"}},
        {"copy", 0, true, 0, 1, {"enabled? copy", "first copy i7"}},
        {"paste", 1, true, 0, 1, {"first paste i7"}}, // no enabler: never enabled
        {"cut", 1, true, 1, 2, {"enabled? cut", "second cut i7"}}, // the second function, the first enabler
        {"sidebar", 1, false, 1, 2, {"enabled? sidebar", "second sidebar i7"}},
        {"print", 1, false, 0, 0, {}}, // never declared: nothing is called
    };
    for (auto &r : rows) {
        x->enabled = r.enabled_flag;
        g_calls.clear();
        t_symbol *s = gensym(r.name);
        EXPECT_EQ(object_commandenabled(x, s), r.enabled) << r.name;
        t_atom arg;
        atom_setlong(&arg, 7);
        EXPECT_EQ(object_handlecommand(x, s, 1, &arg, nullptr), r.handled) << r.name;
        EXPECT_EQ(g_calls, r.calls) << r.name;
        messlist *m = class_fastmess(window_class(), s);
        // A command declared after registration can be found and run, but gets no message entry,
        // which is why sidebar expects none.
        EXPECT_EQ(m != nullptr, r.has_method) << r.name;
        if (m) {
            EXPECT_EQ(m->m_type[0], ATOM_VARARGS_RESULT) << r.name;
        }
    }
}

TEST_F(ClassCommandsTest, command_method_leads_to_the_dispatch_method_or_the_command)
{
    struct row {
        const char *name;
        std::vector<std::string> calls;
        t_atom_long result;
    } rows[] = {
        {"copy", {"dispatch copy", "first copy i3 i4"}, 11},
        {"undo", {"first undo i3 i4"}, 11}, // without a dispatch method: the command itself
    };
    for (auto &r : rows) {
        g_calls.clear();
        t_atom args[2];
        atom_setlong(args, 3);
        atom_setlong(args + 1, 4);
        t_atom rv;
        // Set to 0 first, so the 11 read below can only have been written by the command.
        atom_setlong(&rv, 0);
        EXPECT_EQ(object_method_typed(x, gensym(r.name), 2, args, &rv), 1) << r.name << ": the command's result";
        EXPECT_EQ(g_calls, r.calls) << r.name;
        EXPECT_EQ(atom_getlong(&rv), r.result) << r.name;
    }
}

TEST_F(ClassCommandsTest, lookups_give_the_functions_or_fail)
{
    method fn = as_method(enabler);
    EXPECT_EQ(object_getcommand(x, gensym("cut"), &fn), 0);
    EXPECT_EQ(fn, as_method(cmd_second));
    EXPECT_EQ(object_getenabler(x, gensym("copy"), &fn), 0);
    EXPECT_EQ(fn, as_method(enabler));
    // The paste command exists, but lacking an enabler counts as a miss. fn still holds the
    // enabler found just above, so a null proves that the failed call wrote to it.
    EXPECT_EQ(object_getenabler(x, gensym("paste"), &fn), -1);
    EXPECT_EQ(fn, nullptr) << "a miss leaves the output null";
    EXPECT_EQ(object_getcommand(x, gensym("nosuch"), &fn), -1);
    EXPECT_EQ(object_getcommand(x, gensym("copy"), nullptr), -1);
    EXPECT_EQ(object_getcommand(nullptr, gensym("copy"), &fn), -1);
}

TEST_F(ClassCommandsTest, objects_of_classes_without_commands_have_none)
{
    static t_class *plain = [] {
        t_class *k = class_new("zovtest_cmdplain", nullptr, nullptr, sizeof(window), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *other = static_cast<window *>(object_alloc(plain));
    method fn = nullptr;
    EXPECT_EQ(object_getcommand(other, gensym("copy"), &fn), -1);
    EXPECT_EQ(object_commandenabled(other, gensym("copy")), 0);
    EXPECT_EQ(object_handlecommand(other, gensym("copy"), 0, nullptr, nullptr), 0);
    EXPECT_TRUE(g_calls.empty());
    object_free(other);
}

TEST_F(ClassCommandsTest, a_broken_object_has_no_commands)
{
    // Kept so the header can be put back. The checks in between are EXPECTs, which do not leave
    // the test, so a failure cannot skip the restore that TearDown's object_free relies on.
    t_ptr_uint magic = x->ob.o_magic;
    x->ob.o_magic = 0;
    method fn = nullptr;
    EXPECT_EQ(object_getcommand(x, gensym("copy"), &fn), -1);
    EXPECT_EQ(object_commandenabled(x, gensym("copy")), 0);
    EXPECT_EQ(object_handlecommand(x, gensym("copy"), 0, nullptr, nullptr), 0);
    x->ob.o_magic = magic;
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ClassCommandsTest, declaring_needs_a_class_and_a_name)
{
    // A null enabler and a null dispatch method are accepted, as paste and undo show, so the -1
    // here comes from the missing class.
    EXPECT_EQ(class_addcommand(nullptr, as_method(cmd_first), nullptr, nullptr, "copy"), -1);
    EXPECT_EQ(class_addcommand(window_class(), as_method(cmd_first), nullptr, nullptr, ""), -1);
    EXPECT_EQ(class_addcommand(window_class(), as_method(cmd_first), nullptr, nullptr, nullptr), -1);
}

} // namespace
