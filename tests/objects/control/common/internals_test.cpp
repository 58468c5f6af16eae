/*
 * Starts the kernel, runs zov_internals_init under a trace log before the first test, and checks
 * what that one call registered. The steps caught from the log are compared with a fixed order,
 * and the class registry is read for names, aliases and the effect of a second call. The legacy
 * constructors are looked at twice, first as entries in the message list of the new-object
 * receiver's class, then by making objects from them through box_object. The tests read the
 * registry and the step list that the suite's setup filled, so they depend on it having run.
 */
#include "objects/control/common/internals.h"
#include "core/object/interfaces/logging_support.h"
#include "support/log_files.h"
#include "tests/objects/control/box_support.h"

#include "zov/class.h"
#include "zov/legacy.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using road = box_object::road;

class InternalsTest : public ::testing::Test {
protected:
    // gtest calls this once before the first test of the suite, so the trace holds the first
    // registration and not the repeated call made further down.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        // The kernel's own log stays the default one while it runs: end it,
        // so that the trace lines reach this session's.
        logging_shutdown();
        zov_test::log_session log({"--log", "trace"});
        // This has to run while the log session is open, since the steps are known only from the
        // lines it traces.
        zov_internals_init();
        // Lines that begin with "-> " are the steps, and substr(3) drops that mark: "->
        // obj2_init()" is kept as "obj2_init()". Other log lines are passed over.
        for (const zov_test::log_line &line : log.finish())
            if (line.text.starts_with("-> "))
                s_steps.push_back(line.text.substr(3));
    }

    // The registration steps in the order they ran, as the trace shows them.
    static inline std::vector<std::string> s_steps;
};

TEST_F(InternalsTest, runs_the_registration_steps_in_their_fixed_order)
{
    // The whole lists are compared, so a step that is missing, added or moved fails the test. The
    // order is not purely alphabetical: zovpcre_init() and obj2_init() stand between integer and
    // pack, and three more steps follow value.
    const std::vector<std::string> expected = {
        "absval_initclass()",    "accum_initclass()",   "active_initclass()",   "arrayobj_initclass()",
        "bag_initclass()",       "bangbang_initclass()", "change_initclass()",  "closebang_initclass()",
        "dictobj_initclass()",   "error_initclass()",   "expr_initclass()",     "freebang_initclass()",
        "gate_initclass()",      "grab_initclass()",    "ifthen_initclass()",   "integer_initclass()",
        "zovpcre_init()",        "obj2_init()",         "pack_initclass()",     "print_initclass()",
        "random_initclass()",    "receive_initclass()", "route_initclass()",    "savebang_initclass()",
        "select_initclass()",    "send_initclass()",    "stringobj_initclass()", "stripnote_initclass()",
        "switch_initclass()",    "through_initclass()", "trigger_initclass()",  "unpack_initclass()",
        "value_initclass()",     "zov_internals_midi_init()", "midiseq_initclass()", "udp_init()",
    };
    EXPECT_EQ(s_steps, expected);
}

// Gives the number of class names registered in a name space. The call hands back an array of
// symbols that the caller has to release, which is done here since only the count is wanted.
long class_count(const char *name_space)
{
    long n = 0;
    t_symbol **names = nullptr;
    class_namespace_getclassnames(gensym(name_space), &n, &names);
    sysmem_freeptr(names);
    return n;
}

TEST_F(InternalsTest, registers_each_family_once_under_its_names)
{
    struct row {
        const char *name_space;
        const char *name;
        const char *aliased; // the class an alias copies, or null
    };
    const row rows[] = {
        {"box", "error", nullptr},     {"box", "+", nullptr},         {"box", "==", nullptr},
        {"box", "pack", nullptr},      {"box", "list", "pack"},       {"box", "print", nullptr},
        {"nobox", "printobj", nullptr}, {"box", "receive", nullptr},  {"box", "r", "receive"},
        {"box", "route", nullptr},     {"box", "routepass", "route"}, {"box", "messfilt", nullptr},
        {"box", "select", nullptr},    {"box", "send", nullptr},      {"box", "s", "send"},
        {"nobox", "through", nullptr}, {"box", "trigger", nullptr},   {"box", "t", "trigger"},
        {"box", "unpack", nullptr},    {"box", "abs", nullptr},       {"box", "accum", nullptr},
        {"box", "active", nullptr},    {"box", "bag", nullptr},       {"box", "bangbang", nullptr},
        {"box", "b", "bangbang"},      {"box", "change", nullptr},    {"box", "expr", nullptr},
        {"box", "gate", nullptr},      {"box", "grab", nullptr},      {"box", "if", nullptr},
        {"box", "int", nullptr},       {"box", "i", "int"},           {"box", "random", nullptr},
        {"box", "stripnote", nullptr}, {"box", "switch", nullptr},    {"box", "value", nullptr},
        {"box", "v", "value"},         {"box", "closebang", nullptr}, {"box", "freebang", nullptr},
        {"box", "savebang", nullptr},
        {"box", "unpack", nullptr},    {"box", "midiparse", nullptr}, {"box", "midiformat", nullptr},
        {"box", "seq", nullptr},
        {"nobox", "udpsender", nullptr}, {"nobox", "udpreceiver", nullptr}, {"nobox", "udpdatagram", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name_space) + " " + r.name);
        t_class *c = class_findbyname(gensym(r.name_space), gensym(r.name));
        // Stops the test at a name that is not registered, because the next lines read through c.
        // The trace above tells which row it was.
        ASSERT_NE(c, nullptr);
        // Checks the flag both ways: "list" must carry it as an alias of "pack", and "pack" itself
        // must not.
        EXPECT_EQ((c->c_flags & CLASS_FLAG_ALIAS) != 0, r.aliased != nullptr);
        if (r.aliased) {
            // An alias shares the constructor of the class it copies, so both must hold the same
            // function pointer. The original is looked up in "box" since all alias rows belong to
            // that name space.
            EXPECT_EQ(c->c_newmess->m_fun, class_findbyname(gensym("box"), gensym(r.aliased))->c_newmess->m_fun);
        }
    }

    // The counts are taken before the second call and must be the same after it, so running the
    // registration again adds no class name.
    const long boxes = class_count("box");
    const long internal = class_count("nobox");
    zov_internals_init();
    EXPECT_EQ(class_count("box"), boxes);
    EXPECT_EQ(class_count("nobox"), internal);
}

TEST_F(InternalsTest, new_object_receiver_answers_the_legacy_constructors_in_order)
{
    const std::vector<std::string> legacy = {"f",    "float", "select", "sel", "stripnote",
                                             "fswap", "swap", "unpack", "seq"};
    std::vector<std::string> found;
    t_class *c = object_class(g_zov_qnewobj);
    // The walk starts at the second entry of the message list and ends at the first one without a
    // symbol.
    for (messlist *m = c->c_messlist + 1; m->m_sym; ++m) {
        // Keeping just the wanted names lets the class have other methods in between, while the
        // order of the nine still counts. A name entered twice would be found twice and fail the
        // comparison.
        if (std::find(legacy.begin(), legacy.end(), m->m_sym->s_name) != legacy.end())
            found.push_back(m->m_sym->s_name);
    }
    EXPECT_EQ(found, legacy);
}

TEST_F(InternalsTest, legacy_names_make_objects_of_the_box_classes)
{
    struct row {
        const char *name;
        const char *args;
        const char *classname;
        long outlets;
    };
    // The outlet counts follow the arguments differently: "1 2" gives select three outlets, one
    // more than its values, while "0 0 0" gives unpack exactly three.
    const row rows[] = {
        {"sel", "1 2", "select", 3},
        {"select", "1 2", "select", 3},
        {"unpack", "0 0 0", "unpack", 3},
        {"stripnote", "", "stripnote", 2},
        {"seq", "", "seq", 3},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        box_object x(r.name, r.args, road::legacy);
        ASSERT_NE(x.get(), nullptr);
        // The object reports the class it was made from and not the name used to make it, so "sel"
        // answers "select".
        EXPECT_EQ(object_classname(x.get()), gensym(r.classname));
        EXPECT_EQ(x.outlets(), r.outlets);
    }
    box_object sel("sel", "1 2", road::legacy);
    // The 2 is the second argument, and outlets are numbered from 0, so the bang arrives at "out1"
    // and nothing else may be recorded.
    sel.send(0, "int", {zov_test::L(2)});
    EXPECT_EQ(box_object::take(), (std::vector<std::string>{"out1 bang"}));
}

}
